// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>

namespace vorlen {

// Where the dice get their luck: uniform values in [0, 1).
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual void seed(float secondsSinceMidnight) = 0;
    virtual double next() = 0;
};

// The program's generator, seeded once from the time of day.
class SeededRandom final : public RandomSource
{
public:
    void seed(float secondsSinceMidnight) override;
    double next() override;

private:
    std::mt19937_64 m_engine;
};

// Seconds since midnight, local time, with the fraction.
float secondsSinceMidnight();

} // namespace vorlen
