// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/comm/ConnectionDialog.h"

#include "core/app/Workspace.h"
#include "core/comm/LinkSettings.h"
#include "core/comm/ScaleList.h"
#include "core/lang/UiText.h"
#include "gui/comm/ScaleListDialog.h"
#include "gui/lang/TranslateForm.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/WindowPlacement.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Makes a label with the given object name and attaches it to buddy, so the label's mnemonic moves
// the focus to that control; parent owns the label.
QLabel* label(const QString& name, const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}

/// Discards the characters typed into a drop-down list (radRateKeyPress): the speed is
/// chosen from the list, never by typing; arrow keys still move the selection.
class DiscardTyping : public QObject
{
public:
    using QObject::QObject;

protected:
    // Swallows a key press whose text starts with a printable character, so typed letters or
    // digits never change the chosen speed. Keys that have no text, such as the arrows, Home and
    // End, or whose text is a control character, go on to the base filter and reach the combo box.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (!text.isEmpty() && text.at(0).isPrint())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// m_shownWith starts as a copy of the settings at creation, so a Cancel before the first showing
// puts those back.
ConnectionDialog::ConnectionDialog(app::Workspace& workspace, QWidget* parent)
    : QDialog(parent)
    , m_workspace(workspace)
    , m_shownWith(workspace.settings())
{
    // build() must run first because showSettings() writes into the controls it creates.
    build();
    showSettings();
}

ConnectionDialog::~ConnectionDialog() = default;

void ConnectionDialog::build()
{
    // The same name, "FrmCommSet", is passed to translateFormOrWarn in showModal and showEvent.
    setObjectName(u"FrmCommSet"_s);
    setWindowTitle(u"通讯设置"_s);

    m_comBxConType = new QComboBox(this);
    m_comBxConType->setObjectName(u"ComBxConType"_s);
    m_comBxConType->addItem(u"TCP/IP (LAN)"_s);
    // Index 0 is always the network entry and the serial entries start at index 1.
    // storeShownValues treats index 0 as the network for this reason, and showSettings skips it
    // when it gathers the serial entries.
    m_comBxConType->addItems(m_workspace.settings().serialEntries(m_workspace.serialPorts()));

    auto* page = new QWidget(this);
    page->setObjectName(u"TabTCPIP"_s);
    // The texts set here are overwritten by showSettings() in the constructor.
    m_edIP = new QLineEdit(u"192.168.2.100"_s, page);
    m_edIP->setObjectName(u"edIP"_s);
    m_edPort = new QLineEdit(u"5100"_s, page);
    m_edPort->setObjectName(u"edPort"_s);
    m_etID = new QLineEdit(u"12345678"_s, page);
    m_etID->setObjectName(u"etID"_s);
    // It shows the current scale's number; the number changes by picking a scale.
    m_etID->setReadOnly(true);
    m_radRate = new QComboBox(page);
    m_radRate->setObjectName(u"radRate"_s);
    // The speed is kept as a list index in comm_BaudRate, not in bit/s. For example, index 2
    // stands for 38400.
    m_radRate->addItems({u"9600"_s, u"19200"_s, u"38400"_s, u"57600"_s, u"115200"_s});
    // The filter is parented to the combo box, so it is deleted with it.
    m_radRate->installEventFilter(new DiscardTyping(m_radRate));

    m_timeoutSpin = new QSpinBox(this);
    m_timeoutSpin->setObjectName(u"RzSpinEdit1"_s);
    m_timeoutSpin->setRange(0, 10000);
    m_timeoutSpin->setValue(600);

    m_selectScaleButton = new QPushButton(u"选择当前秤(&S)"_s, this);
    m_selectScaleButton->setObjectName(u"btnSelectScale"_s);
    // Only OK is the default button, so Enter in a line edit presses OK. With autoDefault off, the
    // other buttons never take over as default when they get the focus.
    m_selectScaleButton->setAutoDefault(false);
    m_okButton = new QPushButton(u"确定(&D)"_s, this);
    m_okButton->setObjectName(u"BtnOK"_s);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(u"取消(&C)"_s, this);
    m_cancelButton->setObjectName(u"BtnCancel"_s);
    m_cancelButton->setAutoDefault(false);

    auto* pageForm = new QFormLayout(page);
    pageForm->setContentsMargins(0, 0, 0, 0);
    pageForm->addRow(label(u"lblIP"_s, u"IP地址:"_s, m_edIP, page), m_edIP);
    QLabel* portLabel = label(u"lblPort"_s, u"端口:"_s, m_edPort, page);
    pageForm->addRow(portLabel, m_edPort);
    pageForm->addRow(label(u"lblID"_s, u"机器ID:"_s, m_etID, page), m_etID);
    pageForm->addRow(label(u"lblRate"_s, u"波特率"_s, m_radRate, page), m_radRate);
    // The port is kept but not offered: scales listen on 5100, the scale list sets it.
    pageForm->setRowVisible(m_edPort, false);

    auto* form = new QFormLayout;
    form->addRow(label(u"lblConType"_s, u"通讯方式："_s, m_comBxConType, this), m_comBxConType);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(page);
    auto* timeout = new QFormLayout;
    timeout->addRow(label(u"lblTimeOut"_s, u"接收延时："_s, m_timeoutSpin, this), m_timeoutSpin);
    layout->addLayout(timeout);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_selectScaleButton);
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);

    // Every change the user makes is in force for the next job at once.
    connect(m_comBxConType, &QComboBox::activated, this, [this] {
        storeShownValues();
        enableForConnection();
    });
    // activated fires only on a user choice, whereas textChanged and valueChanged also fire on
    // programmatic changes; the m_showingSettings guard in storeShownValues covers those.
    connect(m_radRate, &QComboBox::activated, this, &ConnectionDialog::storeShownValues);
    connect(m_edIP, &QLineEdit::textChanged, this, &ConnectionDialog::storeShownValues);
    connect(m_edPort, &QLineEdit::textChanged, this, &ConnectionDialog::storeShownValues);
    connect(m_timeoutSpin, &QSpinBox::valueChanged, this, &ConnectionDialog::storeShownValues);
    connect(m_okButton, &QPushButton::clicked, this, &ConnectionDialog::storeAndClose);
    connect(m_cancelButton, &QPushButton::clicked, this, &ConnectionDialog::restoreAndClose);
    connect(m_selectScaleButton, &QPushButton::clicked, this, &ConnectionDialog::pickCurrentScale);
}

void ConnectionDialog::showSettings()
{
    const app::CommSettings& settings = m_workspace.settings();
    // While this is set, the textChanged and valueChanged signals from setText and setValue below
    // write nothing back. Without it, the first setText would store a half-shown mix of old
    // controls and new settings.
    m_showingSettings = true;
    QStringList entries;
    // Only the serial entry texts from index 1 onward are given to connectionIndex; the network
    // entry at 0 is left out.
    for (int i = 1; i < m_comBxConType->count(); ++i)
        entries << m_comBxConType->itemText(i);
    // An old index past the end of either list (a port that has gone) selects nothing.
    m_comBxConType->setCurrentIndex(settings.connectionIndex(entries));
    // A stored speed index at or past the end of the list selects nothing (-1) rather than being
    // clamped.
    m_radRate->setCurrentIndex(settings.comm_BaudRate < m_radRate->count() ? settings.comm_BaudRate : -1);
    m_edIP->setText(settings.comm_IP);
    m_edPort->setText(settings.comm_port);
    m_etID->setText(QString::number(settings.scale_NO));
    m_timeoutSpin->setValue(settings.comm_TimeOut);
    m_showingSettings = false;
    // Called after the guard is cleared. It only changes which controls are enabled.
    enableForConnection();
}

void ConnectionDialog::storeShownValues()
{
    if (m_showingSettings)
        return;
    app::CommSettings& settings = m_workspace.settings();
    const int index = m_comBxConType->currentIndex();
    // For example, index 2 gives comm_COM 2, comm_USEUDP false and serialPort set to the trimmed
    // text of entry 2. With nothing selected (-1), comm_USEUDP is false and serialPort is empty.
    settings.comm_COM = index;
    settings.comm_USEUDP = index == 0;
    settings.serialPort = index > 0 ? m_comBxConType->currentText().trimmed() : QString();
    settings.comm_BaudRate = m_radRate->currentIndex();
    settings.comm_IP = m_edIP->text();
    settings.comm_port = m_edPort->text();
    settings.comm_TimeOut = m_timeoutSpin->value();
}

void ConnectionDialog::enableForConnection()
{
    // An empty selection (-1) counts as serial here.
    comBxConTypeEnable(m_comBxConType->currentIndex() == 0);
}

void ConnectionDialog::comBxConTypeEnable(bool network)
{
    m_edIP->setEnabled(network);
    m_edPort->setEnabled(network);
    m_etID->setEnabled(network);
    // The speed applies only to a serial connection, so it is enabled exactly when the address
    // fields are not.
    m_radRate->setEnabled(!network);
}

int ConnectionDialog::showModal()
{
    // The controls are re-read so they match settings changed since the last showing. The
    // translation comes before adjustSize so the size fits the translated texts, and roundfrmRect
    // then centres by that size over the parent.
    showSettings();
    // Centred by its size, so it takes its final size (in the current language) first.
    lang::translateFormOrWarn(m_workspace.databases().language(), u"FrmCommSet", this);
    ensurePolished();
    adjustSize();
    roundfrmRect(this, parentWidget());
    return exec();
}

void ConnectionDialog::showEvent(QShowEvent* event)
{
    // The snapshot is retaken at every showing, so Cancel goes back to the settings as they were
    // when this showing began, not at construction.
    m_shownWith = m_workspace.settings();
    lang::translateFormOrWarn(m_workspace.databases().language(), u"FrmCommSet", this);
    QDialog::showEvent(event);
}

QString ConnectionDialog::currentPort() const
{
    // Read from the workspace rather than from the controls; every control change has already been
    // stored there.
    return m_workspace.resolve().serialPort;
}

int ConnectionDialog::maxBaudRate() const
{
    return m_workspace.resolve().maxBaudRate;
}

void ConnectionDialog::storeAndClose()
{
    storeShownValues();
    accept();
}

void ConnectionDialog::restoreAndClose()
{
    // A cancelled change never reaches the scale: the settings and the controls go back.
    m_workspace.settings() = m_shownWith;
    showSettings();
    QDialog::reject();
}

void ConnectionDialog::reject()
{
    // Escape and the window's close button come here, so they behave like Cancel.
    restoreAndClose();
}

void ConnectionDialog::setScaleListWindow(ScaleListDialog* window)
{
    m_scaleList = window;
}

ScaleListDialog* ConnectionDialog::scaleListWindow()
{
    // Created on first use. Its parent is this window's parent when there is one, otherwise this
    // window; pickScale centres the list over that parent.
    if (!m_scaleList)
        m_scaleList = new ScaleListDialog(m_workspace.databases(), parentWidget() ? parentWidget() : this);
    return m_scaleList;
}

void ConnectionDialog::pickCurrentScale()
{
    ScaleListDialog* list = scaleListWindow();
    // Empty when the list was closed without confirming a row.
    const std::optional<comm::ScaleRow> chosen = list->pickScale();
    if (!chosen)
        return;
    // A failure is reported, but the steps below run in either case.
    if (const codec::Result<void> chose = m_workspace.chooseScale(*chosen); !chose)
        Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(lang::key::STR_SYSTEM_ERR),
                         chose.error());
    // The picked scale stays when the window is cancelled: the scale list marks it already.
    const app::CommSettings& settings = m_workspace.settings();
    // Only the scale number, address and port go into the snapshot. A later Cancel therefore keeps
    // the picked scale while still undoing the other edits.
    m_shownWith.scale_NO = settings.scale_NO;
    m_shownWith.comm_IP = settings.comm_IP;
    m_shownWith.comm_port = settings.comm_port;
    // Shows the picked scale's number and address in the controls.
    showSettings();
    // Reloads the list so it shows the new current scale.
    list->refresh();
    emit currentScaleChanged(chosen->scaleNo);
}
