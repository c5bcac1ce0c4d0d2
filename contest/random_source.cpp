// SPDX-License-Identifier: GPL-3.0-or-later
#include "contest/random_source.h"

#include <QTime>

#include <bit>

namespace vorlen {

void SeededRandom::seed(float secondsSinceMidnight)
{
    m_engine.seed(std::bit_cast<std::uint32_t>(secondsSinceMidnight));
}

double SeededRandom::next()
{
    // The top 53 bits make a double that is always below 1.
    return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
}

float secondsSinceMidnight()
{
    return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

} // namespace vorlen
