/*
 * Blends a wanted colour towards another in small steps and measures each blend against the
 * background until the ratio is met. The functions keep no state and work on the red, green and
 * blue channels alone.
 */
#include "ui/textview/contrast.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor Mix(const QColor& from, const QColor& to, double t) {
  auto at = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return QColor(at(from.red(), to.red()), at(from.green(), to.green()), at(from.blue(), to.blue()));
}

}  // namespace

double RelativeLuminance(const QColor& colour) {
  return 0.2126 * Linear(colour.red()) + 0.7152 * Linear(colour.green()) + 0.0722 * Linear(colour.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor WithContrast(const QColor& wanted, const QColor& background, const QColor& toward, double ratio) {
  // Step 0 tests wanted unmixed, so a colour that already stands out is kept. Each step moves a
  // twentieth of the way: red 200 towards 0 is 190 at step 1.
  for (int step = 0; step <= 20; ++step) {
    const QColor candidate = Mix(wanted, toward, step / 20.0);
    if (ContrastRatio(candidate, background) >= ratio) return candidate;
  }
  return toward;
}

}  // namespace zelmar
