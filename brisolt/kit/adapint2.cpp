// Adaptive cubature of f(u, v) over a rectangle. Each rectangle carries a
// 5 x 5 node grid F[p][q] = f(u_p, v_q); its nine even nodes are inherited
// from the parent, the four quadrant centres are evaluated when it is examined.
// A rectangle is accepted when its error indicator is small relative to the
// magnitude of the whole integral, shared out by the square root of its area
// fraction; otherwise it is halved across the direction of larger curvature.
// Pending halves wait on a fixed stack; no heap memory is used.
#include <cmath>

#include "brisolt/physics.hpp"

namespace brisolt {

namespace {

constexpr int kStackSize = 64;

using Integrand = double (*)(double, double);

struct Rectangle {
  double a1, b1, a2, b2;
  double F[5][5]; // only the entries with even p and q travel with a rectangle
};

struct Pending {
  double a1, b1, a2, b2;
  double even[3][3]; // F[2i][2j]
  double Rpend;
};

double node(int p, double h, double a) {
  return p * h + a;
}

void evaluateEvenNodes(Integrand f, Rectangle &R) {
  const double hu = (R.b1 - R.a1) * 0.25;
  const double hv = (R.b2 - R.a2) * 0.25;
  for (int q = 0; q <= 4; q += 2) {
    for (int p = 0; p <= 4; p += 2) {
      R.F[p][q] = f(node(p, hu, R.a1), node(q, hv, R.a2));
    }
  }
}

Pending save(const Rectangle &R, double Rpend) {
  Pending e{R.a1, R.b1, R.a2, R.b2, {}, Rpend};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      e.even[i][j] = R.F[2 * i][2 * j];
    }
  }
  return e;
}

Rectangle restore(const Pending &e) {
  Rectangle R{e.a1, e.b1, e.a2, e.b2, {}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      R.F[2 * i][2 * j] = e.even[i][j];
    }
  }
  return R;
}

// Half of R along u from column p0 (0 = left, 2 = right): columns p0..p0+2 become 0, 2, 4.
Rectangle halfAlongU(const Rectangle &R, int p0, double lo, double hi) {
  Rectangle H{lo, hi, R.a2, R.b2, {}};
  for (int i = 0; i < 3; ++i) {
    for (int q = 0; q <= 4; q += 2) {
      H.F[2 * i][q] = R.F[p0 + i][q];
    }
  }
  return H;
}

// Half of R along v from row q0 (0 = lower, 2 = upper): rows q0..q0+2 become 0, 2, 4.
Rectangle halfAlongV(const Rectangle &R, int q0, double lo, double hi) {
  Rectangle H{R.a1, R.b1, lo, hi, {}};
  for (int p = 0; p <= 4; p += 2) {
    for (int j = 0; j < 3; ++j) {
      H.F[p][2 * j] = R.F[p][q0 + j];
    }
  }
  return H;
}

// Magnitude (integral of |f|) estimate of one quadrant from its centre and corners.
double quadrantMagnitude(double A, double centre, double c0, double c1, double c2, double c3) {
  return (A / 48.0) *
         ((((8.0 * std::fabs(centre) + std::fabs(c0)) + std::fabs(c1)) + std::fabs(c2)) +
          std::fabs(c3));
}

} // namespace

double adapint2(double (*f)(double, double), double a1, double b1, double a2, double b2, double eps,
                long maxeval, long *count, long *status) {
  *status = 0;
  Rectangle R{a1, b1, a2, b2, {}};
  evaluateEvenNodes(f, R);
  *count = 9;
  const double A0 = (b1 - a1) * (b2 - a2);
  if (A0 == 0.0) {
    return 0.0;
  }
  double S = 0.0;
  double c = 0.0; // compensation of the running sum S
  double Racc = 0.0;
  double Rpend = 0.0;
  Pending stack[kStackSize];
  int depth = 0;

  for (;;) {
    if (*count > maxeval) {
      *status = 2;
      return 0.0;
    }
    double(&F)[5][5] = R.F;
    const double hu = (R.b1 - R.a1) * 0.25;
    const double hv = (R.b2 - R.a2) * 0.25;
    const double A = (R.b1 - R.a1) * (R.b2 - R.a2);
    const double u1 = R.a1 + hu;
    const double u3 = 3.0 * hu + R.a1;
    const double v1 = R.a2 + hv;
    const double v3 = 3.0 * hv + R.a2;
    F[1][1] = f(u1, v1);
    F[3][1] = f(u3, v1);
    F[1][3] = f(u1, v3);
    F[3][3] = f(u3, v3);
    *count += 4;

    const double Sc = ((F[4][0] + F[0][0]) + F[4][4]) + F[0][4];
    const double Se = ((F[2][0] + F[4][2]) + F[2][4]) + F[0][2];
    const double So = ((F[3][1] + F[1][1]) + F[3][3]) + F[1][3];
    const double Fc = F[2][2];
    const double Q = ((((Se + Fc) * 8.0 + So * 32.0) + Sc * 3.0) * A) / 180.0;
    const double D = (((((Se + Se) - Sc * 3.0) + So * 8.0) - Fc * 28.0) * A) / 45.0;
    const double Ell = quadrantMagnitude(A, F[1][1], F[0][0], F[2][0], F[2][2], F[0][2]);
    const double Elr = quadrantMagnitude(A, F[3][1], F[2][0], F[4][0], F[4][2], F[2][2]);
    const double Eul = quadrantMagnitude(A, F[1][3], F[0][2], F[2][2], F[2][4], F[0][4]);
    const double Eur = quadrantMagnitude(A, F[3][3], F[2][2], F[4][2], F[4][4], F[2][4]);
    const double N = ((((Ell + Elr) + Eul) + Eur) + Racc) + Rpend;

    // A NaN fails the comparison and is refined (or forced through when the stack is full).
    const bool passed = (eps * N) * (eps * N) * std::fabs(A) >= (D * D) * std::fabs(A0);
    const bool stackFull = depth == kStackSize;
    if (passed || stackFull) {
      if (stackFull) {
        *status = 1;
      }
      const double t = S + Q;
      c = (Q - (t - S)) + c;
      S = t;
      if (depth == 0) {
        return c + S;
      }
      Racc = (((Ell + Racc) + Elr) + Eul) + Eur;
      if (!passed) {
        // Judge the remaining rectangles by the accuracy actually reached.
        eps = std::sqrt(std::fabs(A0 / A)) * std::fabs(D) / N;
      }
      const Pending &top = stack[--depth];
      Rpend = top.Rpend;
      R = restore(top);
      continue;
    }

    const double du = std::fabs((F[4][2] - 2.0 * F[2][2]) + F[0][2]);
    const double dv = std::fabs((F[2][4] - 2.0 * F[2][2]) + F[2][0]);
    if (du >= dv) {
      for (int q = 0; q <= 4; q += 2) {
        const double v = node(q, hv, R.a2);
        F[1][q] = f(u1, v);
        F[3][q] = f(u3, v);
      }
      *count += 6;
      const double um = (R.b1 + R.a1) * 0.5;
      const Rectangle left = halfAlongU(R, 0, R.a1, um);
      const Rectangle right = halfAlongU(R, 2, um, R.b1);
      const double dl = std::fabs((F[2][2] - 2.0 * F[1][2]) + F[0][2]);
      const double dr = std::fabs((F[4][2] - 2.0 * F[3][2]) + F[2][2]);
      if (dl >= dr) {
        stack[depth++] = save(right, Rpend);
        Rpend = Eur + (Elr + Rpend);
        R = left;
      } else {
        stack[depth++] = save(left, Rpend);
        Rpend = Eul + (Ell + Rpend);
        R = right;
      }
    } else {
      for (int p = 0; p <= 4; p += 2) {
        F[p][1] = f(node(p, hu, R.a1), v1);
      }
      for (int p = 0; p <= 4; p += 2) {
        F[p][3] = f(node(p, hu, R.a1), v3);
      }
      *count += 6;
      const double vm = (R.b2 + R.a2) * 0.5;
      const Rectangle lower = halfAlongV(R, 0, R.a2, vm);
      const Rectangle upper = halfAlongV(R, 2, vm, R.b2);
      const double dlo = std::fabs((F[2][2] - 2.0 * F[2][1]) + F[2][0]);
      const double dup = std::fabs((F[2][4] - 2.0 * F[2][3]) + F[2][2]);
      if (dlo >= dup) {
        stack[depth++] = save(upper, Rpend);
        Rpend = Eur + (Eul + Rpend);
        R = lower;
      } else {
        stack[depth++] = save(lower, Rpend);
        Rpend = Elr + (Ell + Rpend);
        R = upper;
      }
    }
  }
}

} // namespace brisolt
