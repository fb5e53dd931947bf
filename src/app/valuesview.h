#pragma once
// fraValues: the instant-values frame of the main window with the model
// caption (lblKR), the date-time label and the three values with their
// labels. It shows what the InstantValues model holds and follows the
// model's change notice (the window's valuesChanged refreshes it), so a
// caption or colour reaches the screen when the logic sets it, not on the
// next clock tick.
#include <QGroupBox>
#include <array>
#include <string>

class QLabel;

namespace nb {

class InstantValues;

class ValuesView : public QGroupBox {
public:
    explicit ValuesView(QWidget* parent = nullptr);

    // Shows `model` from now on.
    void attach(InstantValues& model);
    void setModelCaption(const std::string& caption);  // lblKR
    void refresh();

private:
    InstantValues* model_ = nullptr;
    QLabel* lblKR_ = nullptr;
    QLabel* lblDateTime_ = nullptr;
    std::array<QLabel*, 3> lblCloudtext_{};
    std::array<QLabel*, 3> cloudValue_{};
};

}  // namespace nb
