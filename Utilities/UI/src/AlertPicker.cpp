/*
 * Shows columns of strings in a picker that fills the content area of an alert. `addPickerView`
 * wraps the values, the starting choice and a callback in a controller and gives it to the alert.
 * The controller makes the picker as its own view, answers its data requests from the stored
 * columns and reports a picked row to the callback. `addAction` adds a button with its enabled
 * state.
 */
#include <Utilities/AlertPicker.h>

namespace Utilities {

PickerViewViewController::PickerViewViewController(std::vector<QStringList> values,
                                                   std::optional<PickerSelection> initialSelection, Action action)
    : m_action(std::move(action)), m_values(std::move(values)), m_initialSelection(initialSelection) {}

Platform::UIPickerView* PickerViewViewController::pickerView() {
    // The cast holds because `loadView` makes the view a `UIPickerView`; the two must change
    // together.
    return static_cast<Platform::UIPickerView*>(view());
}

std::unique_ptr<QWidget> PickerViewViewController::loadView() {
    return std::make_unique<Platform::UIPickerView>();
}

void PickerViewViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto* picker = pickerView();
    picker->setDataSource({[this] { return int(m_values.size()); },
                           [this](int component) { return int(m_values[std::size_t(component)].size()); },
                           [this](int row, int component) { return m_values[std::size_t(component)][row]; }});
    picker->setDelegate([this](int row, int component) {
        if (m_action)
            m_action(*this, *pickerView(), PickerSelection{component, row}, m_values);
    });
}

void PickerViewViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (!m_initialSelection)
        return;
    const auto [column, row] = *m_initialSelection;
    // The column is checked before it indexes `m_values`. With columns of 3 and 2 entries, {1, 1}
    // is selected, while {1, 2} and {2, 0} are skipped and the picker keeps its own selection.
    if (column >= 0 && std::size_t(column) < m_values.size() && row >= 0 && row < m_values[std::size_t(column)].size())
        pickerView()->selectRow(row, column, true);
}

void addPickerView(Platform::UIAlertController& alert, std::vector<QStringList> values,
                   std::optional<PickerSelection> initialSelection, PickerViewViewController::Action action) {
    alert.setContentViewController(
        std::make_shared<PickerViewViewController>(std::move(values), initialSelection, std::move(action)));
}

void addAction(Platform::UIAlertController& alert, const QString& title, Platform::UIAlertAction::Style style,
               bool isEnabled, Platform::UIAlertAction::Handler handler) {
    Platform::UIAlertAction action(title, style, std::move(handler));
    action.setEnabled(isEnabled);
    alert.addAction(std::move(action));
}

} // namespace Utilities
