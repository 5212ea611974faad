// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/comm/ConnectionDialog.h"

#include "core/app/CommSettings.h"
#include "core/app/HomeDatabases.h"
#include "core/comm/ScaleList.h"
#include "core/comm/SerialPorts.h"
#include "core/lang/UiText.h"
#include "core/storage/IniFile.h"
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

ConnectionDialog::ConnectionDialog(app::CommSettings& settings, app::HomeDatabases& dm, QWidget* parent)
    : ConnectionDialog(settings, dm, comm::serialPortPaths(comm::listSerialPorts()), parent)
{}

ConnectionDialog::ConnectionDialog(app::CommSettings& settings, app::HomeDatabases& dm,
                                   const QStringList& serialDevices, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_dm(dm)
{
    build(serialDevices);
    FormCreate();
}

ConnectionDialog::~ConnectionDialog() = default;

void ConnectionDialog::build(const QStringList& serialDevices)
{
    setObjectName(u"FrmCommSet"_s);
    setWindowTitle(u"通讯设置"_s);

    m_comBxConType = new QComboBox(this);
    m_comBxConType->setObjectName(u"ComBxConType"_s);
    m_comBxConType->addItem(u"TCP/IP (LAN)"_s);
    m_comBxConType->addItems(m_settings.serialEntries(serialDevices));

    auto* page = new QWidget(this);
    page->setObjectName(u"TabTCPIP"_s);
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
    m_radRate->addItems({u"9600"_s, u"19200"_s, u"38400"_s, u"57600"_s, u"115200"_s});
    m_radRate->installEventFilter(new DiscardTyping(m_radRate));

    m_rzSpinEdit1 = new QSpinBox(this);
    m_rzSpinEdit1->setObjectName(u"RzSpinEdit1"_s);
    m_rzSpinEdit1->setRange(0, 10000);
    m_rzSpinEdit1->setValue(600);

    m_btnSelectScale = new QPushButton(u"选择当前秤(&S)"_s, this);
    m_btnSelectScale->setObjectName(u"btnSelectScale"_s);
    m_btnSelectScale->setAutoDefault(false);
    m_btnOk = new QPushButton(u"确定(&D)"_s, this);
    m_btnOk->setObjectName(u"BtnOK"_s);
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(u"取消(&C)"_s, this);
    m_btnCancel->setObjectName(u"BtnCancel"_s);
    m_btnCancel->setAutoDefault(false);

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
    timeout->addRow(label(u"lblTimeOut"_s, u"接收延时："_s, m_rzSpinEdit1, this), m_rzSpinEdit1);
    layout->addLayout(timeout);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnSelectScale);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);

    connect(m_comBxConType, &QComboBox::activated, this, &ConnectionDialog::ComBxConTypeChange);
    connect(m_radRate, &QComboBox::activated, this, &ConnectionDialog::radRateChange);
    connect(m_btnOk, &QPushButton::clicked, this, &ConnectionDialog::BtnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &ConnectionDialog::BtnCancelClick);
    connect(m_btnSelectScale, &QPushButton::clicked, this, &ConnectionDialog::btnSelectScaleClick);
}

void ConnectionDialog::FormCreate()
{
    // An old index past the end of either list (a port that has gone) selects nothing.
    selectSavedConnection();
    m_radRate->setCurrentIndex(m_settings.comm_BaudRate < m_radRate->count() ? m_settings.comm_BaudRate : -1);
    m_edIP->setText(m_settings.comm_IP);
    m_edPort->setText(m_settings.comm_port);
    updateLiveValues();
    m_rzSpinEdit1->setValue(m_settings.comm_TimeOut);
    enableForConnection();
}

void ConnectionDialog::selectSavedConnection()
{
    QStringList entries;
    for (int i = 1; i < m_comBxConType->count(); ++i)
        entries << m_comBxConType->itemText(i);
    m_comBxConType->setCurrentIndex(m_settings.connectionIndex(entries));
}

void ConnectionDialog::updateLiveValues()
{
    bool ok = false;
    const int speed = m_radRate->currentText().toInt(&ok, 10);
    m_maxBaudRate = ok ? speed : 9600;
    m_currentPort = m_comBxConType->currentText().trimmed();
}

void ConnectionDialog::enableForConnection()
{
    ComBxConTypeEnable(m_comBxConType->currentIndex() == 0);
}

void ConnectionDialog::ComBxConTypeEnable(bool network)
{
    m_edIP->setEnabled(network);
    m_edPort->setEnabled(network);
    m_etID->setEnabled(network);
    m_radRate->setEnabled(!network);
}

int ConnectionDialog::showModal()
{
    enableForConnection();
    m_edIP->setText(m_settings.comm_IP);
    m_edPort->setText(m_settings.comm_port);
    m_etID->setText(QString::number(m_settings.scale_NO));
    // Centred by its size, so it takes its final size (in the current language) first.
    lang::TranslateForm(m_dm.language(), u"FrmCommSet", this);
    ensurePolished();
    adjustSize();
    RoundfrmRect(this, parentWidget());
    return exec();
}

void ConnectionDialog::showEvent(QShowEvent* event)
{
    lang::TranslateForm(m_dm.language(), u"FrmCommSet", this);
    QDialog::showEvent(event);
}

void ConnectionDialog::ComBxConTypeChange(int index)
{
    const bool network = index == 0;
    ComBxConTypeEnable(network);
    if (!network)
        m_currentPort = m_comBxConType->currentText().trimmed();
}

void ConnectionDialog::radRateChange(int index)
{
    m_maxBaudRate = comm::LinkSettings::speedFromIndex(index);
}

void ConnectionDialog::BtnOKClick()
{
    m_settings.comm_COM = m_comBxConType->currentIndex();
    m_settings.comm_USEUDP = m_comBxConType->currentIndex() == 0;
    m_settings.serialPort =
        m_comBxConType->currentIndex() > 0 ? m_comBxConType->currentText().trimmed() : QString();
    m_settings.comm_BaudRate = m_radRate->currentIndex();
    m_settings.comm_IP = m_edIP->text();
    m_settings.comm_port = m_edPort->text();
    m_settings.comm_TimeOut = m_rzSpinEdit1->value();
    accept();
}

void ConnectionDialog::BtnCancelClick()
{
    // Every control the next job reads goes back to the stored choice, so that a
    // cancelled change never reaches the scale.
    selectSavedConnection();
    m_radRate->setCurrentIndex(m_settings.comm_BaudRate < m_radRate->count() ? m_settings.comm_BaudRate : -1);
    m_edIP->setText(m_settings.comm_IP);
    m_edPort->setText(m_settings.comm_port);
    m_rzSpinEdit1->setValue(m_settings.comm_TimeOut);
    updateLiveValues();
    enableForConnection();
    QDialog::reject();
}

void ConnectionDialog::reject()
{
    BtnCancelClick();
}

void ConnectionDialog::setScaleListWindow(ScaleListDialog* window)
{
    m_scaleList = window;
}

ScaleListDialog* ConnectionDialog::scaleListWindow()
{
    if (!m_scaleList)
        m_scaleList = new ScaleListDialog(m_dm, parentWidget() ? parentWidget() : this);
    return m_scaleList;
}

void ConnectionDialog::btnSelectScaleClick()
{
    ScaleListDialog* list = scaleListWindow();
    const std::optional<comm::ScaleRow> chosen = list->pickScale();
    if (!chosen)
        return;
    m_settings.scale_NO = chosen->scaleNo;
    m_etID->setText(QString::number(chosen->scaleNo));
    m_edIP->setText(chosen->ipAddress);
    m_edPort->setText(chosen->ipPort);
    if (!list->scaleList().setCurrent(chosen->index))
        Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(u"STR_SYSTEM_ERR"),
                         list->scaleList().errorString());
    list->refresh();
    emit currentScaleChanged(chosen->scaleNo);
}

QString ConnectionDialog::explainFailure(const QString& errorText) const
{
    const QString hint = linkSettings().failureHint();
    return hint.isEmpty() ? errorText : errorText + u"\n\n"_s + hint;
}

comm::LinkSettings ConnectionDialog::linkSettings() const
{
    comm::LinkSettings link;
    const int index = m_comBxConType->currentIndex();
    link.useUdp = index == 0;
    link.udpHost = comm::LinkSettings::hostFromField(m_edIP->text());
    link.udpPort = comm::LinkSettings::portFromField(m_edPort->text());
    link.serialPort = index > 0 ? m_currentPort : QString();
    link.maxBaudRate = m_maxBaudRate;
    link.timeoutMs = m_rzSpinEdit1->value();
    link.scaleNo = m_settings.scale_NO;
    app::IniFile ini(m_dm.home().iniPath());
    ini.load();
    link.readTiming(ini);
    return link;
}
