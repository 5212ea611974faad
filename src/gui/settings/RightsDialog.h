// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

class CheckGroup;
class QPushButton;

namespace app {
class IniFile;
}
namespace lang {
class Language;
}

/// A dialog that edits a clerk's rights bits in a check group: item i stands for bit i of
/// the purview. OK gives the purview with the bits of the items set or cleared as checked;
/// bits without an item keep their value (a purview typed into the grid may hold them).
class RightsDialog : public QDialog
{
    Q_OBJECT

public:
    /// The purview with the bits of the group's items as checked.
    quint16 purview() const;

    CheckGroup* group() const { return m_group; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    /// A dialog named name with title, a check group groupName captioned groupCaption in
    /// columns holding items; translated from language when given, then each item checked
    /// when its bit of purview is set.
    RightsDialog(const QString& name, const QString& title, const QString& groupName,
                 const QString& groupCaption, const QStringList& items, int columns, quint16 purview,
                 lang::Language* language, QWidget* parent);

private:
    CheckGroup* m_group;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    quint16 m_purview;
};

/// The rights dialog of a clerk (FrmPurview, "权限"): the nine rights of tables::ClerkRight
/// in a two-column group CGPurviewSet ("标记").
class PurviewDialog : public RightsDialog
{
    Q_OBJECT

public:
    PurviewDialog(quint16 purview, lang::Language* language, QWidget* parent = nullptr);

    /// The built-in captions of the nine rights, in bit order.
    static QStringList rightCaptions();
};

/// The preview-rights dialog of a clerk (FrmParaSet): a borderless dialog whose group ChkPara
/// holds the items that iap.ini lists (previewRightItems()).
class PreviewRightsDialog : public RightsDialog
{
    Q_OBJECT

public:
    PreviewRightsDialog(const QStringList& items, quint16 purview, lang::Language* language,
                        QWidget* parent = nullptr);

    /// The items of iap.ini: the number of keys in section ClerkPreview gives the count n;
    /// item i (0 to n - 1) is key CPName of section BIT<i>. At most 16 (the purview's bits).
    static QStringList previewRightItems(const app::IniFile& ini);
};
