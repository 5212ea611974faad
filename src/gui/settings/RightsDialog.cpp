// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/settings/RightsDialog.h"

#include "core/storage/IniFile.h"
#include "gui/lang/TranslateForm.h"
#include "gui/widgets/CheckGroup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

/// The bits a purview holds.
constexpr int PurviewBits = 16;

} // namespace

RightsDialog::RightsDialog(const QString& name, const QString& title, const QString& groupName,
                           const QString& groupCaption, const QStringList& items, int columns,
                           quint16 purview, lang::Language* language, QWidget* parent)
    : QDialog(parent)
    , m_group(new CheckGroup(this))
    , m_ok(new QPushButton(u"确定"_s, this))
    , m_cancel(new QPushButton(u"取消"_s, this))
    , m_purview(purview)
{
    setObjectName(name);
    setWindowTitle(title);
    m_group->setObjectName(groupName);
    m_group->setTitle(groupCaption);
    // A purview holds 16 bits, so items past the sixteenth are dropped; each item maps to one bit.
    m_group->setItems(items.mid(0, PurviewBits));
    m_group->setColumns(columns);
    m_ok->setObjectName(u"BtnOK"_s);
    m_ok->setDefault(true);
    m_cancel->setObjectName(u"BtnCancel"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (language)
        lang::translateFormOrWarn(*language, objectName(), this);
    // Bit i of purview checks item i: a purview of 0x0005 checks items 0 and 2.
    for (int bit = 0; bit < m_group->count(); ++bit)
        m_group->setChecked(bit, (purview >> bit) & 1u);
}

quint16 RightsDialog::purview() const
{
    // Starting from the stored purview keeps the bits that have no item; with 9 items and purview
    // 0x8001, unchecking item 0 gives 0x8000.
    quint16 result = m_purview;
    for (int bit = 0; bit < m_group->count() && bit < PurviewBits; ++bit) {
        const auto mask = quint16(1u << bit);
        result = m_group->isChecked(bit) ? quint16(result | mask) : quint16(result & ~mask);
    }
    return result;
}

PurviewDialog::PurviewDialog(quint16 purview, lang::Language* language, QWidget* parent)
    : RightsDialog(u"FrmPurview"_s, u"权限"_s, u"CGPurviewSet"_s, u"标记"_s, rightCaptions(), 2, purview,
                   language, parent)
{}

QStringList PurviewDialog::rightCaptions()
{
    return {u"退货"_s,   u"采购"_s,    u"销售报表"_s, u"采购报表"_s, u"X 报表"_s,
            u"Z 报表"_s, u"PLU设置"_s, u"设置"_s,     u"顾客设置"_s};
}

PreviewRightsDialog::PreviewRightsDialog(const QStringList& items, quint16 purview, lang::Language* language,
                                         QWidget* parent)
    : RightsDialog(u"FrmParaSet"_s, QString(), u"ChkPara"_s, QString(), items, 1, purview, nullptr, parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    // The items are iap.ini's, never the language rows': only the buttons are translated, so
    // that a group without item rows keeps its items.
    if (language) {
        // The items are saved before translation and set back afterwards, and the check marks are
        // applied again from purview as in the base constructor.
        const QStringList texts = group()->items();
        lang::translateFormOrWarn(*language, objectName(), this);
        group()->setItems(texts);
        for (int bit = 0; bit < group()->count(); ++bit)
            group()->setChecked(bit, (purview >> bit) & 1u);
    }
}

QStringList PreviewRightsDialog::previewRightItems(const app::IniFile& ini)
{
    // Only the number of ClerkPreview keys counts, capped at 16; their names and values are not
    // read here.
    const int count = int(qMin<qsizetype>(ini.keys(u"ClerkPreview").size(), PurviewBits));
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(ini.value(u"BIT"_s + QString::number(i), u"CPName"));
    return items;
}
