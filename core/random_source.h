#pragma once

// The program's one uniform random generator (simulated noise, simulated failures). Seeded from
// the system's entropy at start; tests seed it to get repeatable draws. Safe to use from any
// thread.

#include <cstdint>

namespace tarvel::core {

// A uniform random number in [low, high); low itself when high <= low.
double random_uniform(double low, double high);

// Restarts the generator from the given seed.
void seed_random_source(std::uint64_t seed);

}  // namespace tarvel::core
