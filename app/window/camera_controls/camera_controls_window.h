#pragma once
// The "Camera Controls" window: one row per image control of the camera that streams now (a
// slider with its value for numbers, a switch for on/off, a pop-up for a choice), greyed out
// while the camera marks a control inactive; "Reset to Defaults" below; "No camera" when no
// camera streams; a short message when the camera refuses a value. Not modal: it stands
// beside the main window, so the effect of every change is seen in the live picture. Rows
// follow the model: a change made elsewhere shows at once, except on a slider the user is
// dragging, which follows when released. Built once and shown or hidden by its owner.
//
// Threads: the UI thread.

#include "app/camera/camera_controls_model.h"
#include "app/core/platform_texts.h"
#include "app/core/ui_scheduler.h"

#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace tarnel
{

class ToggleSwitch;

class CameraControlsWindow : public QWidget
{
    Q_OBJECT

  public:
    // How long a refusal message stays.
    static constexpr double statusSeconds = 4.0;

    CameraControlsWindow(std::shared_ptr<CameraControlsSession> session, UiScheduler &scheduler,
                         QWidget *parent = nullptr);
    ~CameraControlsWindow() override;

    // Shows the window beside `anchor` (the main window) the first time, raises it after.
    void present(const QWidget *anchor);
    // Sets every text again in the current language (after a change of language).
    void retranslate();

    // For tests and the report: the widget of a control by key (slider, switch or pop-up),
    // its name label, and what the window shows.
    QWidget *controlWidget(const std::string &key) const;
    QLabel *nameLabel(const std::string &key) const;
    QLabel *valueLabel(const std::string &key) const;
    QPushButton *resetButton() const { return resetButton_; }
    QLabel *placeholder() const { return placeholder_; }
    QString statusText() const;
    CameraControlsModel &model() { return *model_; }

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    struct Row {
        std::uint32_t id = 0;
        std::string key;
        QLabel *name = nullptr;
        QSlider *slider = nullptr;
        QLabel *value = nullptr;
        ToggleSwitch *toggle = nullptr;
        QComboBox *popUp = nullptr;
    };

    void modelChanged();
    void rebuildRows();
    void updateRows();
    void updateRow(Row &row, const CameraControlInfo &control);
    void addRow(const CameraControlInfo &control);
    void showRefusal(const CameraControlRefusal &refusal);
    void focusFirstControl();
    const Row *row(const std::string &key) const;

    std::unique_ptr<CameraControlsModel> model_;
    std::unique_ptr<UiTimer> statusTimer_;
    QWidget *rowsPanel_ = nullptr;
    QVBoxLayout *rowsLayout_ = nullptr;
    QLabel *placeholder_ = nullptr;
    QLabel *status_ = nullptr;
    QPushButton *resetButton_ = nullptr;
    std::vector<Row> rows_;
    std::vector<std::pair<std::uint32_t, int>> shape_; // ids and widget kinds the rows were built for
    std::optional<SourceText> statusMessage_;
    bool updating_ = false; // values are being set from the model, not by the user
    bool placed_ = false;
};

} // namespace tarnel
