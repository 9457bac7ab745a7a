/*
 * Draws uniform numbers from one engine shared by the process, seeded from the system until a
 * caller reseeds it.
 */
#include "core/random_source.h"

#include <cmath>
#include <mutex>
#include <random>

namespace tarvel::core {
namespace {

struct SharedGenerator {
    std::mutex mutex;
    std::mt19937_64 engine{std::random_device{}()};
};

SharedGenerator& shared_generator() {
    static SharedGenerator generator;
    return generator;
}

}  // namespace

double random_uniform(double low, double high) {
    // Written as a negation so that NaN bounds also return low.
    if (!(high > low)) {
        return low;
    }
    SharedGenerator& generator = shared_generator();
    double unit = 0.0;
    {
        // The engine changes with each draw, so threads must take turns.
        const std::lock_guard<std::mutex> lock(generator.mutex);
        unit = std::generate_canonical<double, 53>(generator.engine);
    }
    // generate_canonical may round up to 1.0; the interval is half-open.
    const double value = low + (high - low) * unit;
    // The sum can also round up to high; nextafter gives the closest double below it.
    return value < high ? value : std::nextafter(high, low);
}

void seed_random_source(std::uint64_t seed) {
    SharedGenerator& generator = shared_generator();
    const std::lock_guard<std::mutex> lock(generator.mutex);
    generator.engine.seed(seed);
}

}  // namespace tarvel::core
