// Reading a printed PDF back with the tools of poppler-utils.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtDebug>

namespace lorvik::test {

// Standard output of tool (pdftotext, pdfinfo, pdffonts); a null string when
// the tool could not be run or failed.
inline QString RunPdfTool(const QString& tool, const QStringList& args) {
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << tool << "failed:" << process.errorString() << process.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace lorvik::test
