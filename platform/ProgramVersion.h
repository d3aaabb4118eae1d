#pragma once
// The version both front ends name: qtx-tool's splash window and --version,
// and qtx-cli --version.
#include <QString>

inline const QString kVersionLabel = QStringLiteral("A1.05");
