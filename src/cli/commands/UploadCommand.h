// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Command.h"

/// "upload" (job 2) and "usb-upload" (job 7): tables or reports from the scale, stored
/// under Data/Receive/.
class UploadCommand : public Command
{
public:
    /// fromUsb: read the scale's USB command files instead of the link.
    explicit UploadCommand(bool fromUsb = false)
        : m_fromUsb(fromUsb)
    {}
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    int run(CliContext& context, const QStringList& arguments) override;

private:
    bool m_fromUsb;
};
