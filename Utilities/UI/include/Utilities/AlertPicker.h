#pragma once

#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UIPickerView.h>
#include <Platform/UI/UIViewController.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Utilities {

/// A picker position, column first.
struct PickerSelection {
    int column = 0;
    int row = 0;
    bool operator==(const PickerSelection&) const = default;
};

/// Shows a picker of string columns (column c, row r shows `values[c][r]`), selects
/// `initialSelection` each time it comes on screen (when it names an existing row), and reports
/// every selection the user makes to `action`. Main thread only.
class PickerViewViewController : public Platform::UIViewController {
public:
    using Action = std::function<void(Platform::UIViewController& controller, Platform::UIPickerView& picker,
                                      PickerSelection selection, const std::vector<QStringList>& values)>;

    PickerViewViewController(std::vector<QStringList> values, std::optional<PickerSelection> initialSelection,
                             Action action);

    Platform::UIPickerView* pickerView();

protected:
    std::unique_ptr<QWidget> loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    Action m_action;
    std::vector<QStringList> m_values;
    std::optional<PickerSelection> m_initialSelection;
};

/// Puts a picker inside the alert (its content view controller).
void addPickerView(Platform::UIAlertController& alert, std::vector<QStringList> values,
                   std::optional<PickerSelection> initialSelection, PickerViewViewController::Action action);

/// Adds a button that may be disabled; without a handler it only closes the alert.
void addAction(Platform::UIAlertController& alert, const QString& title, Platform::UIAlertAction::Style style,
               bool isEnabled, Platform::UIAlertAction::Handler handler = {});

} // namespace Utilities
