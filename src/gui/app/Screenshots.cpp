// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/Screenshots.h"

#include "core/comm/CommThread.h"
#include "core/comm/ScaleList.h"
#include "core/lang/Language.h"
#include "core/plu/PluRecord.h"
#include "core/plu/PluSamples.h"
#include "core/tables/TableDescriptions.h"
#include "gui/app/MainWindow.h"
#include "gui/comm/ConnectionDialog.h"
#include "gui/comm/ScaleListDialog.h"
#include "gui/comm/TransferProgressDialog.h"
#include "gui/plu/PluFlagsDialog.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"
#include "gui/settings/PasswordDialog.h"
#include "gui/settings/RightsDialog.h"
#include "gui/settings/SettingsTableDialog.h"
#include "gui/settings/SettingsWindows.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

/// The languages rendered and the suffix of their files.
struct ShotLanguage
{
    // code is handed to switchLanguage(); suffix ends each picture's file name.
    QStringView code;
    QStringView suffix;
};
// Rendered in this order; the loop in take() stops at the first language whose pictures fail.
const ShotLanguage shotLanguages[] = {{u"002", u"en"}, {u"001", u"zh"}};

/// Lets pending layout and paint events run, so that a grab shows the finished window.
void settle()
{
    // Several passes let events posted by earlier events run before the window is grabbed.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

Screenshots::Screenshots(MainWindow& window)
    : m_window(window)
{}

bool Screenshots::take(const QString& dir)
{
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) {
        m_error = u"cannot create "_s + QDir::toNativeSeparators(dir);
        return false;
    }
    // The list and the language of the home come back afterwards; the exit steps write nothing.
    m_window.discardAtExit();
    const QString language = m_window.language().code();
    // The current rows are kept so that they can be assigned back after the pictures.
    const std::vector<plu::PluRecord> rows(m_window.pluTable().plus(plu::MaxPluCount).begin(),
                                           m_window.pluTable().plus(plu::MaxPluCount).end());
    // A fixed size makes the main pictures the same in every run.
    m_window.resize(1100, 640);
    m_window.show();
    m_window.loadListAndLayout();
    plu::rebuildSamplePlus(m_window.pluTable(), 40);

    bool ok = true;
    for (const ShotLanguage& shot : shotLanguages) {
        if (!m_window.switchLanguage(shot.code.toString()) || !takeLanguage(dir, shot.suffix.toString())) {
            ok = false;
            break;
        }
    }
    // Runs whether or not the pictures succeeded, so the window always returns to its language,
    // its rows and an unmodified list.
    m_window.switchLanguage(language);
    m_window.pluTable().assign(rows);
    m_window.pluModel()->reloadAll();
    m_window.pluModel()->setModified(false);
    return ok;
}

bool Screenshots::takeLanguage(const QString& dir, const QString& suffix)
{
    // Sample names follow the language (STR_PLU).
    plu::rebuildSamplePlus(m_window.pluTable(), 40);
    m_window.pluModel()->reloadAll();
    // The pictures show a saved list.
    m_window.pluModel()->setModified(false);
    // A selection is set so that the picture shows a selected cell.
    m_window.pluGrid()->setSelectedRect(plu::GridRect{1, 2, 1, 2});
    settle();
    if (!save(&m_window, dir, u"main"_s, suffix))
        return false;

    ConnectionDialog* commSet = m_window.commSetWindow();
    commSet->show();
    settle();
    const bool commSaved = save(commSet, dir, u"connection"_s, suffix);
    commSet->hide();
    if (!commSaved)
        return false;

    ScaleListDialog* scales = m_window.scaleListWindow();
    // An empty list gets two sample scales for the picture, removed again afterwards.
    comm::ScaleList& list = scales->scaleList();
    QList<int> added;
    // Sample scales are added only to an empty list. Their indices are kept so that exactly those
    // are removed after the picture.
    if (list.rows().isEmpty()) {
        added << list.add({-1, u"Counter 1"_s, u"5100"_s, 1, u"192.168.2.100"_s, true, false});
        added << list.add({-1, u"Counter 2"_s, u"5100"_s, 2, u"192.168.2.101"_s, true, false});
        list.setCurrent(added.first());
    }
    scales->setPickMode(false);
    scales->show();
    settle();
    const bool scalesSaved = save(scales, dir, u"scale-list"_s, suffix);
    scales->hide();
    for (int index : std::as_const(added))
        list.remove(index);
    // The dialog is refreshed after the removal so that it shows the real list again.
    scales->refresh();
    if (!scalesSaved)
        return false;

    TransferProgressDialog* progress = m_window.progressWindow();
    comm::CommThread& worker = m_window.worker();
    progress->showNonModal(u"PluData.hex"_s);
    // The bar as the worker moves it: a table of 16 blocks, 10 of them sent.
    emit worker.progressStarted(u"PluData.hex"_s, qint64(16) * 256, 16);
    for (int block = 0; block < 10; ++block)
        emit worker.blockTransferred(256);
    settle();
    const bool progressSaved = save(progress, dir, u"progress"_s, suffix);
    // Ends the fake transfer so the progress window is left as after a successful job.
    emit worker.progressEnded(QString(), true);
    progress->hide();
    if (!progressSaved)
        return false;

    // The flags dialog is opened on the table's row 2 with that row's values.
    PluFlagsDialog flags(m_window.pluTable()[2], &m_window);
    flags.show();
    settle();
    const bool flagsSaved = save(&flags, dir, u"flags"_s, suffix);
    flags.hide();
    if (!flagsSaved)
        return false;
    return takeSettingsWindows(dir, suffix);
}

bool Screenshots::takeSettingsWindows(const QString& dir, const QString& suffix)
{
    // Each table as the current scale holds it (the rows are the run's; nothing is saved).
    for (const SettingsWindowDescription& description : settingsWindows()) {
        SettingsTableDialog window(m_window.workspace(), *m_window.progressWindow(), description, &m_window);
        window.show();
        settle();
        const bool saved = save(
            &window, dir, u"settings-"_s + tables::describe(description.table).cliName.toString(), suffix);
        window.hide();
        if (!saved)
            return false;
    }
    lang::Language& language = m_window.language();
    PasswordDialog password(&language, &m_window);
    // The rights dialog is shown with three rights set, so the picture has ticked boxes.
    PurviewDialog purview(tables::RightRefund | tables::RightXReport | tables::RightZReport, &language,
                          &m_window);
    for (const auto& [dialog, name] : {std::pair<QDialog*, QString>{&password, u"password"_s},
                                       std::pair<QDialog*, QString>{&purview, u"purview"_s}}) {
        dialog->show();
        settle();
        const bool saved = save(dialog, dir, name, suffix);
        dialog->hide();
        if (!saved)
            return false;
    }
    return true;
}

bool Screenshots::save(QWidget* widget, const QString& dir, const QString& name, const QString& suffix)
{
    // For example, name "main" and suffix "en" give "main-en.png" in dir.
    const QString path = QDir(dir).filePath(name + u'-' + suffix + u".png"_s);
    // grab() renders the widget as it is drawn now; a failed save stops the run with the path in
    // m_error.
    if (!widget->grab().save(path, "PNG")) {
        m_error = u"cannot write "_s + QDir::toNativeSeparators(path);
        return false;
    }
    // Only files actually written are listed in m_written.
    m_written.append(path);
    return true;
}
