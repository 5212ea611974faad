// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lang {
class Language;
}

/// The About window (AboutDialog): the picture about.jpg of the home folder, the version
/// label (STR_VERSION) and the build label (STR_BUILD_DATETIME), translated when created.
/// A picture that is missing or cannot be read leaves the picture area empty and is
/// described by pictureError(); it never stops the window.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    /// Loads picturePath (the home's about.jpg) and translates the window.
    AboutDialog(lang::Language& language, const QString& picturePath, QWidget* parent = nullptr);

    /// Why the picture could not be shown (a UiText message naming the file), or empty.
    QString pictureError() const { return m_pictureError; }
    /// Whether the picture was loaded.
    bool hasPicture() const;

private:
    QLabel* m_image = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_build = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_pictureError;
};
