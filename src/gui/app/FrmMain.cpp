#include "app/FrmMain.h"

#include "app/DmMain.h"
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

    if (m_dm.home().hasConfigFile())
        m_comm = app::CommSettings::load(m_dm.config(), m_dm.home().path());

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

void FrmMain::closeEvent(QCloseEvent* event)
{
    writeBackSettings();
    QMainWindow::closeEvent(event);
}

void FrmMain::writeBackSettings()
{
    if (m_wroteBack || !m_dm.home().hasConfigFile())
        return;
    m_wroteBack = true;
    app::Config config = m_dm.config();
    if (!m_comm.save(config)) {
        Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(u"STR_SYSTEM_ERR"),
                         lang::UiText::text(u"STR_SAVE_FAIL") + u"\n"_s + config.errorString());
    }
}
