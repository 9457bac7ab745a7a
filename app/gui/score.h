#pragma once

// The difference of the last scored pair as the window holds and shows it: a value from the
// comparison, "not compared" when the comparison failed (never shown as a match), or no score
// at all (nothing to compare, or scoring switched off).

namespace tarvel::app {

class Score {
  public:
    static Score of(double value) { return Score(Kind::VALUE, value); }
    static Score not_compared() { return Score(Kind::NOT_COMPARED, 0.0); }
    static Score none() { return Score(Kind::NONE, 0.0); }

    // A value from the comparison.
    bool has_value() const { return kind_ == Kind::VALUE; }
    bool is_not_compared() const { return kind_ == Kind::NOT_COMPARED; }
    double operator*() const { return value_; }
    bool operator==(const Score& other) const {
        return kind_ == other.kind_ && value_ == other.value_;
    }

  private:
    enum class Kind { VALUE, NOT_COMPARED, NONE };
    Score(Kind kind, double value) : kind_(kind), value_(value) {}

    Kind kind_;
    double value_;
};

}  // namespace tarvel::app
