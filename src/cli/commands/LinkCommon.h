// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/JobRunner.h"
#include "core/codec/Result.h"
#include "core/comm/LinkSettings.h"

#include <QString>
#include <QStringList>

class CliContext;

/// Helpers shared by the commands that talk to a scale.
namespace linkcommon {

/// The usage lines about the link that every such command shows.
QString linkOptionsHelp();

/// The job's link settings; warns on stderr when the reply time-out is 0 (every wait then
/// ends at once), which a home without a COMMUNICATION/TIMEOUT row gives.
comm::LinkSettings settingsFor(CliContext& context);

/// Checks that words are a command ("$xx", decimal or 0x..) and a P1 value in each of
/// their groups; a failure says which word is wrong.
codec::Result<void> checkCommandWords(const QStringList& words, int groupSize, int commandIndex);

/// Asks the scale for its two hash-table sizes (getEcrHashSize, always afresh) through runner;
/// on success they are worker.pluHashSize() and worker.batchHashSize().
JobRunner::Outcome askHashSizes(comm::CommThread& worker, JobRunner& runner,
                                const comm::LinkSettings& settings);

} // namespace linkcommon
