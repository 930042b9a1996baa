#pragma once
// Contrast of two colours as the accessibility guidelines for web content define
// it: relative luminance from linearised sRGB, ratio (L1 + 0.05) / (L2 + 0.05).
#include <QColor>

namespace zelmar {

inline constexpr double kReadableContrast = 4.5;

double RelativeLuminance(const QColor& colour);
// 1 (the same) .. 21 (black on white); the order of the two does not matter.
double ContrastRatio(const QColor& a, const QColor& b);
// wanted, moved step by step towards toward until it stands out from background
// by at least ratio (toward itself when even that does not reach it).
QColor WithContrast(const QColor& wanted, const QColor& background, const QColor& toward,
                    double ratio = kReadableContrast);

}  // namespace zelmar
