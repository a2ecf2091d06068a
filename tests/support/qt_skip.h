// QSKIP that also records the skip for the test command (see skip_report.h).
#pragma once

#include <QCoreApplication>
#include <QTest>

#include <string>

#include "support/skip_report.h"

// Records the skip (program path, "app::function", reason) before QSKIP, because QSKIP returns
// from the test function. The reason is evaluated once into a QByteArray that serves both the
// record and QSKIP. The do/while wrapper makes the macro act as one statement.
#define SKIP_CASE(reason)                                                                                          \
    do {                                                                                                           \
        const QByteArray skipReason = QByteArray(reason);                                                          \
        testing_support::recordSkip(QCoreApplication::applicationFilePath().toStdString(),                        \
                                    std::string(QTest::currentAppName()) + "::" + QTest::currentTestFunction(),    \
                                    skipReason.toStdString());                                                     \
        QSKIP(skipReason.constData());                                                                             \
    } while (false)
