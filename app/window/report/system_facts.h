#pragma once
// The facts about this machine that the diagnostic report names: the distribution from
// os-release, the kernel release, the architecture, the host name and the application id.
// Reads files and system calls; call it from the UI thread when a report is made (the files are
// small and local).

#include "app/window/report/diagnostic_report.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

namespace tarnel
{

// The os-release files in the order the format prescribes: the first one that exists is used
// alone.
QStringList defaultOsReleasePaths();

// The assignments of an os-release file, read with the shell quoting rules the format allows:
// "double quotes" (in which \" \\ \$ \` stand for the character), 'single quotes' (taken
// literally) and unquoted words (in which a backslash takes the next character literally).
// Comments and blank lines are skipped; a line that is not one well-formed assignment (for
// example an unclosed quote or an unquoted blank inside the value) is ignored; a later
// assignment replaces an earlier one. Control characters are dropped from the values.
QMap<QString, QString> parseOsRelease(const QByteArray &contents);

// PRETTY_NAME of the first os-release file that exists; "Linux" (the format's default) when
// that file names none; empty when no file can be read.
QString distributionPrettyName(const QStringList &osReleasePaths = defaultOsReleasePaths());

// Every machine-side fact of the report; an unknown fact is left empty.
SystemFacts gatherSystemFacts(const QStringList &osReleasePaths = defaultOsReleasePaths());

} // namespace tarnel
