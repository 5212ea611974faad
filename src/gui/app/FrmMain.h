#pragma once

#include "app/CommSettings.h"

#include <QMainWindow>

namespace app {
class DmMain;
}

/// The main window: holds the link settings of the running program and the menus that
/// the start-up flags shape. Its life-cycle follows the program's start-up and exit.
class FrmMain : public QMainWindow
{
    Q_OBJECT

public:
    /// Reads the link settings from Config and applies the start-up flags.
    explicit FrmMain(app::DmMain& dm, QWidget* parent = nullptr);
    ~FrmMain() override;

    /// The link settings as the program holds them now.
    const app::CommSettings& commSettings() const { return m_comm; }
    void setCommSettings(const app::CommSettings& settings) { m_comm = settings; }

    /// Hides the menus and menu items that a start-up flag of 0 switches off.
    void applyStartupFlags();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    /// Writes the link settings and PLU row count back to Config, while iap.ini is there.
    void writeBackSettings();

    app::DmMain& m_dm;
    app::CommSettings m_comm;
    bool m_wroteBack = false;
};
