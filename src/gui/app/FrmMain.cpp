/*
 * Main window that holds the running program's link settings and drives language loading and
 * switching through the data module's Language. Construction loads CommSettings from the config
 * when iap.ini exists. It then loads the language and its interface texts, sets the application
 * title from them and hides the menus named by the start-up flags. The settings are written back
 * once, on close or at destruction, whichever comes first.
 */
#include "app/FrmMain.h"

#include "app/DmMain.h"
#include "lang/Language.h"
#include "lang/TranslateForm.h"
#include "lang/UiText.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>

using namespace Qt::StringLiterals;

FrmMain::FrmMain(app::DmMain& dm, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
{
    setObjectName(u"FrmMain"_s);
    setWindowTitle(u"SCALE MANAGER"_s);
    resize(1024, 700);

    // Without iap.ini, m_comm stays default-constructed and is never saved.
    if (m_dm.home().hasConfigFile())
        m_comm = app::CommSettings::load(m_dm.config(), m_dm.home().path());

    loadLanguage();
    QApplication::setApplicationDisplayName(lang::UiText::text(u"STR_SYSTEM_TITLE"));
    applyStartupFlags();
}

FrmMain::~FrmMain()
{
    writeBackSettings();
}

void FrmMain::applyStartupFlags()
{
    const QStringList hidden = m_dm.flags().hiddenMenus();
    for (QMenu* menu : findChildren<QMenu*>()) {
        if (hidden.contains(menu->objectName()))
            menu->menuAction()->setVisible(false);
    }
    for (QAction* action : findChildren<QAction*>()) {
        if (hidden.contains(action->objectName()))
            action->setVisible(false);
    }
}

lang::Language& FrmMain::language()
{
    return m_dm.language();
}

void FrmMain::loadLanguage()
{
    // A default language that cannot be used falls back to "001"; its texts still load.
    QStringList errors;
    QString error;
    // Both steps run even when init fails, and their messages appear together in one box.
    if (!language().init(&error))
        errors.append(error);
    if (!language().ReadConstString(&error))
        errors.append(error);
    if (!errors.isEmpty())
        Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(u"STR_SYSTEM_ERR"),
                         errors.join(u'\n'));
}

bool FrmMain::switchLanguage(const QString& code)
{
    QString error;
    // The || chain stops at the first failing step, so error holds only that step's message and
    // languageChanged is not emitted.
    if (!language().switchTo(code, &error) || !lang::TranslateForm(language(), objectName(), this, &error) ||
        !language().ReadConstString(&error)) {
        Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(u"STR_SYSTEM_ERR"), error);
        return false;
    }
    QApplication::setApplicationDisplayName(lang::UiText::text(u"STR_SYSTEM_TITLE"));
    emit languageChanged();
    return true;
}

void FrmMain::closeEvent(QCloseEvent* event)
{
    writeBackSettings();
    QMainWindow::closeEvent(event);
}

void FrmMain::writeBackSettings()
{
    // m_wroteBack keeps the close event and the destructor from saving or reporting twice.
    if (m_wroteBack || !m_dm.home().hasConfigFile())
        return;
    m_wroteBack = true;
    // save writes into this copy, whose errorString explains a failure.
    app::Config config = m_dm.config();
    if (!m_comm.save(config)) {
        Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(u"STR_SYSTEM_ERR"),
                         lang::UiText::text(u"STR_SAVE_FAIL") + u"\n"_s + config.errorString());
    }
}
