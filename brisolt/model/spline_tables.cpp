// Spline tables of the spectral level and of the two strain curves, and their
// lookups. The tables start zero and nothing in the library fills them.
#include <cmath>
#include <cstdint>

#include "brisolt/physics.hpp"
#include "kit/splint.h"

namespace brisolt {

namespace {

constexpr int kNodes = 100;
constexpr float kLowestKL = 0.005f;
constexpr float kHighestKL = 100.0f;
constexpr float kKolmogorovAlpha = 1.7f;

float kLMesh[kNodes];      // abscissae kL of the level curve, ascending
float Epsilon23[kNodes];   // epsilon^(2/3) at the nodes
float Epsilon23pp[kNodes]; // second derivatives of the level spline
float kLStrMesh[kNodes];   // abscissae kL of the strain curves, ascending
float Strain[2][kNodes];   // log of the stretch factor along x (row 0) and y (row 1)
float Strainpp[2][kNodes]; // second derivatives of the strain splines

// A filled table has strictly ascending abscissae spanning 0.005..100, so its
// first and last abscissae cannot both be zero; an empty (all-zero) table
// would only make splint fail on equal abscissae, so it is read as zero data.
bool isEmpty(const float (&mesh)[kNodes]) {
  return mesh[0] == 0.0f && mesh[kNodes - 1] == 0.0f;
}

// splint addresses its arrays from element 1, so it gets a base one element
// before the table, formed with integer address arithmetic to stay defined.
float *unitOffset(float *table) {
  return reinterpret_cast<float *>(reinterpret_cast<std::uintptr_t>(table) - sizeof(float));
}

float spline(float *mesh, float *values, float *second, float kL) {
  float y;
  splint(unitOffset(mesh), unitOffset(values), unitOffset(second), kNodes, kL, &y);
  return y;
}

} // namespace

float alphaEpsilon23(float kL) {
  if (isEmpty(kLMesh)) {
    return 0.0f;
  }
  float level;
  if (kL < kLowestKL) {
    level = Epsilon23[0];
  } else if (kL > kHighestKL) {
    level = Epsilon23[kNodes - 1];
  } else {
    level = spline(kLMesh, Epsilon23, Epsilon23pp, kL);
  }
  return kKolmogorovAlpha * level;
}

float IrrotStrain(float kL, int axis) {
  if (isEmpty(kLStrMesh)) {
    return 1.0f; // exp(0)
  }
  float logStretch;
  if (kL < kLowestKL) {
    logStretch = Strain[axis][0];
  } else if (kL > kHighestKL) {
    logStretch = Strain[axis][kNodes - 1];
  } else {
    logStretch = spline(kLStrMesh, Strain[axis], Strainpp[axis], kL);
  }
  return (float)std::exp((double)logStretch);
}

} // namespace brisolt
