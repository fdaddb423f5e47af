// Ek4 for many wave numbers with one level and length scale, bit for bit,
// mostly without calling pow.
#ifndef BRISOLT_EK4_FAST_HPP
#define BRISOLT_EK4_FAST_HPP

namespace brisolt::detail {

class Ek4FastPath {
public:
  Ek4FastPath(float AlphaEpsilon, float L);

  // out[n] = Ek4(AlphaEpsilon, L, kSquared[n]) for n < count, the same
  // floats to the last bit; out may be kSquared.
  void operator()(const float kSquared[], float out[], int count) const;

private:
  float AlphaEpsilon_, L_;
  double inverseL2_; // 1/(L L), as Ek4 forms it
  bool usable_;      // finite non-zero level and a finite 1/(L L)
};

} // namespace brisolt::detail

#endif
