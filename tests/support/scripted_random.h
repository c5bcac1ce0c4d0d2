// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Dice that land as the test says.

#include "contest/random_source.h"

#include <deque>
#include <initializer_list>
#include <stdexcept>

namespace vorlen::test {

class ScriptedRandom final : public RandomSource
{
public:
    void seed(float) override { ++seeds; }
    double next() override
    {
        if (m_values.empty())
            throw std::logic_error("the test ran out of scripted dice");
        const double r = m_values.front();
        m_values.pop_front();
        return r;
    }

    // r values as the generator gives them.
    void pushValue(double r) { m_values.push_back(r); }
    // One die per face: r = (face - 1) / 6 makes r * 6 + 1 exactly the face.
    void pushFaces(std::initializer_list<int> faces)
    {
        for (int face : faces)
            m_values.push_back((face - 1) / 6.0);
    }
    std::size_t remaining() const { return m_values.size(); }

    int seeds = 0;

private:
    std::deque<double> m_values;
};

} // namespace vorlen::test
