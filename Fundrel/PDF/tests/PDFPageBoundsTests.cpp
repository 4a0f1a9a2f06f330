#include <Fundrel/PDFPageBounds.h>

#include <QByteArray>
#include <QList>

#include <poppler-document.h>
#include <poppler-page.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Fundrel;

namespace {

QByteArray onePagePDF(int rotation)
{
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " + QByteArray::number(rotation) + " >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

TEST(PDFPageBounds, SwapsSidesForQuarterTurns)
{
    for (const auto& [rotation, expected] :
         {std::pair{0, QRectF(0, 0, 612, 792)}, {90, QRectF(0, 0, 792, 612)}, {180, QRectF(0, 0, 612, 792)},
          {270, QRectF(0, 0, 792, 612)}}) {
        const QByteArray pdf = onePagePDF(rotation);
        const std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(pdf.constData(), int(pdf.size())));
        ASSERT_TRUE(document);
        const std::unique_ptr<poppler::page> page(document->create_page(0));
        ASSERT_TRUE(page);
        EXPECT_EQ(rotatedBounds(*page, PDFDisplayBox::mediaBox), expected) << rotation;
    }
    EXPECT_EQ(rotatedBounds(QRectF(0, 0, 612, 792), 45), QRectF(0, 0, 612, 792));
}
