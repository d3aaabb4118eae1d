// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlotLibrary.h"

#include <QDir>
#include <QLibrary>

QStringList PlotLibraryFolders(const QString& executableFolder)
{
    const QDir bin(executableFolder);
    // The second folder is the build-time path from the executable folder, cleaned so that any
    // ".." steps are resolved.
    return {bin.path(), QDir::cleanPath(bin.filePath(QStringLiteral(QTX_PLOT_LIBRARY_FROM_BIN)))};
}

LivePlotWindow* NewPlotWindow(const QStringList& folders, const PlotPlatform& platform, QWidget* parent,
                              QString* error)
{
    using Factory = LivePlotWindow* (*)(const PlotPlatform*, QWidget*);
    QStringList reasons;
    // Folders are tried in order, and the first library that gives up the factory makes the
    // window.
    for (const QString& folder : folders) {
        // Never unloaded: its windows run its code as long as they live.
        QLibrary library(QDir(folder).filePath(QStringLiteral("qtx-plot")));
        if (const auto make = reinterpret_cast<Factory>(library.resolve("qtxNewPlotWindow")))
            return make(&platform, parent);
        // Each failed folder's reason is kept, so the error tells what went wrong at every place.
        reasons << library.errorString();
    }
    // With no folders at all, the error is left empty.
    if (error)
        *error = reasons.join(QStringLiteral("; "));
    return nullptr;
}
