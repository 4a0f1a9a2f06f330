/*
 * Fills the horizontal strip with a camera item followed by one thumbnail per background, and
 * handles taps on them. A tap on a thumbnail goes to selectBackground; a tap on the camera opens a
 * sheet that leads to the image picker. A picked photo returns through didFinishPicking to
 * addPhoto, which puts it at the front of m_dataSource and then selects it. Item numbers are
 * therefore one higher than indexes into m_dataSource and m_selectedIndex.
 */
#include <zEREZed/Screens/QuoteShare.h>

#include "QuoteShareDetail.h"
#include "QuoteThumbnailCell.h"

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UIView.h>

// The strip of backgrounds under the card: its cells, choosing one, and picking a photo.

namespace zEREZed {

using detail::tintedBundleImage;

namespace {

QColor grey() {
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.7f);
}

// Finds the image view that styleCell put into the cell, or null if the cell is new. A child
// without the property reads as 0, so pictureTag must not be 0.
QWidget* pictureView(Platform::UICollectionViewCell& cell) {
    for (QObject* child : cell.contentView()->children()) {
        if (child->property("tag").toInt() == QuoteShare::pictureTag) {
            return static_cast<QWidget*>(child);
        }
    }
    return nullptr;
}

} // namespace

void QuoteShare::registerCells(Platform::UICollectionView& strip) {
    strip.registerCell<QuoteThumbnailCell>(reuseIdentifier);
}

int QuoteShare::numberOfItems(Platform::UICollectionView&, int) {
    // The extra one is the camera item, which is there even when the list of backgrounds is empty.
    return int(m_dataSource.size()) + 1;
}

Platform::UICollectionViewCell* QuoteShare::cellForItem(Platform::UICollectionView& collectionView,
                                                        const Platform::IndexPath& path) {
    Platform::UICollectionViewCell* cell = collectionView.dequeueReusableCell(reuseIdentifier, path);
    // A dequeued cell may still carry the look of another item, so it is styled again on every
    // request.
    styleCell(*cell, path.item);
    return cell;
}

// Sets a cell's look from its item number. It runs for fresh and reused cells and again when the
// selection moves, so what one kind of item sets has to be reset for the others.
void QuoteShare::styleCell(Platform::UICollectionViewCell& cell, int item) {
    QWidget* content = cell.contentView();
    Platform::setBackgroundColor(&cell, QColor(Qt::transparent));
    Platform::setBackgroundColor(content, QColor(Qt::transparent));
    Platform::CALayer& border = Platform::layer(content);
    border.setBorderWidth(1);
    auto* picture = static_cast<Platform::UIImageView*>(pictureView(cell));
    if (!picture) {
        // The image view is made once per cell and found again by its tag; without the tag, each
        // restyling would stack another one on top.
        picture = new Platform::UIImageView({}, content);
        picture->setProperty("tag", pictureTag);
        Platform::setFrame(picture, QRectF(QPointF(), cell.size()));
        picture->show();
    }
    // The cast relies on registerCells having registered QuoteThumbnailCell for the strip.
    auto& thumbnail = static_cast<QuoteThumbnailCell&>(cell);
    // Clears the dashed pattern a reused camera cell would bring along. It only schedules a
    // repaint, so the border values set further down are the ones drawn.
    thumbnail.setBorderPattern(std::nullopt);

    if (item == 0) {
        picture->setImage(tintedBundleImage(QStringLiteral("icon-camera"), grey()).value_or(Platform::Image()));
        picture->setContentMode(Platform::UIViewContentMode::center);
        Platform::setAlpha(picture, 1);
        if (auto pattern = tintedBundleImage(QStringLiteral("border-dashed-pattern"), grey())) {
            border.setBorderColor(QColor(Qt::transparent));
            thumbnail.setBorderPattern(pattern->image());
        }
        return;
    }
    const int index = item - 1;
    // Covers an item number that no longer fits the list.
    if (index >= m_dataSource.size()) {
        return;
    }
    const QuoteImage& choice = m_dataSource.at(index);
    if (index == m_selectedIndex) {
        border.setBorderColor(m_config->tintColor);
        border.setBorderWidth(3);
    } else {
        border.setBorderColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.2f));
    }
    picture->setImage(choice.image.value_or(Platform::Image()));
    picture->setContentMode(Platform::UIViewContentMode::scaleAspectFit);
    Platform::setAlpha(picture, choice.alpha.value_or(1));
    Platform::setBackgroundColor(content, choice.backgroundColor);
}

void QuoteShare::didSelectItem(Platform::UICollectionView&, const Platform::IndexPath& path) {
    if (path.item >= 1) {
        selectBackground(path.item - 1);
    } else {
        presentPhotoSources();
    }
}

void QuoteShare::presentPhotoSources() {
    auto sheet = std::make_shared<Platform::UIAlertController>(QString(), QString(),
                                                               Platform::UIAlertController::Style::actionSheet);
    std::weak_ptr<QuoteShare> weak = std::static_pointer_cast<QuoteShare>(shared_from_this());
    // Both photo actions share this callback. It holds the screen weakly, so an open sheet does
    // not keep it alive.
    auto showPicker = [weak](const Platform::UIAlertAction&) {
        if (const auto self = weak.lock()) {
            self->present(self->m_imagePicker, true);
        }
    };
    // This platform has no camera source: the action is there but cannot be chosen.
    Platform::UIAlertAction takePhoto(m_config->localizedTakePhoto, Platform::UIAlertAction::Style::default_, showPicker);
    takePhoto.setEnabled(false);
    sheet->addAction(std::move(takePhoto));
    sheet->addAction(
        Platform::UIAlertAction(m_config->localizedChooseExisting, Platform::UIAlertAction::Style::default_, showPicker));
    sheet->addAction(Platform::UIAlertAction(m_config->localizedCancel, Platform::UIAlertAction::Style::cancel));
    present(sheet, true);
}

void QuoteShare::didFinishPicking(Platform::UIImagePickerController& picker, const Platform::Image& image) {
    // A null image adds no background, but the picker is closed either way.
    if (!image.isNull()) {
        addPhoto(image);
    }
    picker.dismiss(true);
}

void QuoteShare::didCancel(Platform::UIImagePickerController& picker) {
    picker.dismiss(true);
}

// Puts the photo in front of the other backgrounds. With background 2 selected, the selection
// becomes 3, and selecting 0 afterwards restyles items 4 and 1.
void QuoteShare::addPhoto(const Platform::Image& photo) {
    m_dataSource.prepend(photoQuoteBackground(photo));
    // The background on the card moved one place on with its cell.
    ++m_selectedIndex;
    // All thumbnails have shifted by one, so the whole strip is reloaded.
    collectionView()->reloadData();
    // The photo goes on the card once the strip has taken it in.
    std::weak_ptr<QuoteShare> weak = std::static_pointer_cast<QuoteShare>(shared_from_this());
    Platform::Task<void>::on(Platform::MainActor::shared(), [weak]() -> Platform::Async<void> {
        if (const auto self = weak.lock()) {
            self->selectBackground(0);
        }
        co_return;
    });
}

} // namespace zEREZed
