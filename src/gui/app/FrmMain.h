#pragma once

#include "app/CommSettings.h"

#include <QMainWindow>

namespace app {
class DmMain;
}
namespace lang {
class Language;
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

    /// The language of the running program (the data module's).
    lang::Language& language();

    /// Switches the program to the language code (a language menu item stands for
    /// lang::Language::codeFromMenuItemName() of its name): the choice is kept as the
    /// default for the next start, this window is translated, the interface texts are
    /// reloaded and the application title is set again; then languageChanged() is emitted.
    /// Failures are reported in a message box and false is returned; a code without a
    /// column in languageItem changes nothing.
    bool switchLanguage(const QString& code);

signals:
    /// The language was switched: windows that show language rows read them again.
    void languageChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    /// Reads the languages and the current one from the language database and loads the
    /// interface texts in it; a failure is reported and the built-in texts stay in use.
    void loadLanguage();
    /// Writes the link settings and PLU row count back to Config, while iap.ini is there.
    void writeBackSettings();

    app::DmMain& m_dm;
    app::CommSettings m_comm;
    bool m_wroteBack = false;
};
