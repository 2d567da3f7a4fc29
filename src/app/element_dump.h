#pragma once

#include "page.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// The final elements of every page as JSON, one element per line, so a person (or a test) can
// see what the statement reader will see: text, box, type and visual line.
QByteArray dumpElements(const QString& fileName, const std::vector<std::unique_ptr<Page>>& pages);
