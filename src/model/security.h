#pragma once

#include <QString>

namespace kelvrik {

// An investment security as the OFX and QIF readers register it (see SecurityRegistry).
struct Security {
    QString id;
    QString typeID;
    QString name;
    QString ticker;
};

} // namespace kelvrik
