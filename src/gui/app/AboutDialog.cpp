// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/AboutDialog.h"

#include "core/lang/UiText.h"
#include "gui/lang/TranslateForm.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Builds the widgets and the layout first, then loads the picture, translates the form and resets
// the two labels. The fixed size is taken last, once the texts and the picture are final.
AboutDialog::AboutDialog(lang::Language& language, const QString& picturePath, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"AboutFrm"_s);
    setWindowTitle(u"About"_s);

    m_image = new QLabel(this);
    m_image->setObjectName(u"Image1"_s);
    m_image->setAlignment(Qt::AlignCenter);
    m_version = new QLabel(lang::UiText::text(lang::key::STR_VERSION), this);
    m_version->setObjectName(u"LblVersion"_s);
    m_build = new QLabel(lang::UiText::text(lang::key::STR_BUILD_DATETIME), this);
    m_build->setObjectName(u"LblBuild"_s);
    m_ok = new QPushButton(u"OK"_s, this);
    m_ok->setObjectName(u"BtnOK"_s);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* labels = new QHBoxLayout;
    labels->addWidget(m_version);
    labels->addStretch();
    labels->addWidget(m_build);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_image);
    layout->addLayout(labels);
    layout->addLayout(buttons);

    // A missing or unreadable picture is described, not raised: the window works without it.
    QImageReader reader(picturePath);
    // read() returns a null image on any failure, and errorString() then names the cause that goes
    // into the message.
    const QImage picture = reader.read();
    if (picture.isNull()) {
        m_pictureError = lang::UiText::format(lang::key::STR_PLUX_FILE_READ,
                                              QDir::toNativeSeparators(picturePath), reader.errorString());
        // Without a pixmap the label would shrink to nothing; 320 by 120 keeps an empty area
        // visible.
        m_image->setMinimumSize(320, 120);
    } else {
        m_image->setPixmap(QPixmap::fromImage(picture));
    }

    lang::translateFormOrWarn(language, objectName(), this);
    // The labels show the interface texts whatever the window rows say.
    m_version->setText(lang::UiText::text(lang::key::STR_VERSION));
    m_build->setText(lang::UiText::text(lang::key::STR_BUILD_DATETIME));
    // Taken after the labels get their final texts, so the hint covers them; the user cannot
    // resize the window afterwards.
    setFixedSize(sizeHint());
}

bool AboutDialog::hasPicture() const
{
    // The pixmap is set only when the image was read, so a null pixmap means the load failed.
    return !m_image->pixmap().isNull();
}
