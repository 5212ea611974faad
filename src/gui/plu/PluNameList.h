// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>

class PluGridView;

/// ListPluNames: the name completion list shown under a name cell of the PLU grid. It
/// offers the names of other rows that begin with the typed text (plu::edit::setPluNameList);
/// Enter writes the chosen name into the row being edited.
class PluNameList : public QListWidget
{
    Q_OBJECT

public:
    explicit PluNameList(PluGridView& view);

    /// IsShowPluNameList: whether the list may show.
    bool mayShow() const { return m_mayShow; }

    /// ShowPluNameTip(true): the list may show; it is emptied and placed under the current
    /// cell. ShowPluNameTip(false): hidden, and it may not show.
    void showTip(bool show);
    /// setPluNameList: fills the list with the names beginning with prefix and shows it
    /// (first name selected) when there is one and it may show; otherwise hides it.
    void setPrefix(const QString& prefix);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();
    void choose();

    PluGridView& m_view;
    bool m_mayShow = false;
};
