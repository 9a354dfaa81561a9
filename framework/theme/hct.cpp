/*
 * Converts colours between sRGB and hue, chroma and tone. The forward path is direct: channels
 * become linear RGB, then XYZ, then CAM16 hue and chroma, while tone comes from Y alone. The way
 * back is a search: solveJ bisects J until the luminance matches the tone, and toArgb bisects
 * chroma around it when the colour falls outside the gamut. Y and linear RGB run from 0 to 100,
 * and both directions share one set of viewing constants.
 */
#include "hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace kv::hct {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = std::numbers::pi;

Vec3 mul(const Mat3 &m, const Vec3 &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Linear sRGB (0..100) to XYZ (D65) and back.
constexpr Mat3 kSrgbToXyz{{{0.41233895, 0.35762064, 0.18051042},
                           {0.2126, 0.7152, 0.0722},
                           {0.01932141, 0.11916382, 0.95034478}}};
constexpr Mat3 kXyzToSrgb{{{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
                           {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
                           {0.05562093689691305, -0.20395524564742123, 1.0571799111220335}}};
// XYZ to CAM16 cone responses and back.
constexpr Mat3 kXyzToCam16{{{0.401288, 0.650173, -0.051461},
                            {-0.250268, 1.204414, 0.045854},
                            {-0.002079, 0.048952, 0.953127}}};
constexpr Mat3 kCam16ToXyz{{{1.8620678, -1.0112547, 0.14918678},
                            {0.38752654, 0.62144744, -0.00897398},
                            {-0.01584150, -0.03412294, 1.0499644}}};
constexpr Vec3 kWhite{95.047, 100.0, 108.883};

double linearized(int channel)
{
    const double c = channel / 255.0;
    return (c <= 0.040449936 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4)) * 100.0;
}

int delinearized(double linear)
{
    const double c = linear / 100.0;
    // Negative input takes the linear branch, so pow never gets a negative base, and the clamp
    // then makes it 0.
    const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return std::clamp(int(std::lround(v * 255.0)), 0, 255);
}

double yFromLstar(double lstar)
{
    const double ft = (lstar + 16.0) / 116.0;
    const double ft3 = ft * ft * ft;
    // The lower branch reduces to lstar / 903.3 and takes over below about L* 8. For L* 50, ft is
    // 0.569 and its cube 0.184, so Y is 18.4.
    const double y = ft3 > 216.0 / 24389.0 ? ft3 : (116.0 * ft - 16.0) / (24389.0 / 27.0);
    return y * 100.0;
}

double lstarFromY(double y)
{
    const double v = y / 100.0;
    const double f = v > 216.0 / 24389.0 ? std::cbrt(v) : ((24389.0 / 27.0) * v + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

double sanitizeDegrees(double degrees)
{
    // fmod keeps the sign of its input: -30 stays -30 and needs the added turn to become 330,
    // while 420 becomes 60.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double signum(double v)
{
    return v < 0 ? -1.0 : (v > 0 ? 1.0 : 0.0);
}

struct ViewingConditions
{
    double n, aw, nbb, ncb, c, nc, fl, flRoot, z;
    Vec3 rgbD;
    // Constant terms of xyzFromCam.
    double tDivisor, jExponent;

    // Built on the first call and only read afterwards. C++ makes that initialization thread-safe,
    // which matters because schemes can be computed on several threads at once.
    static const ViewingConditions &standard()
    {
        static const ViewingConditions vc = make();
        return vc;
    }

    static ViewingConditions make()
    {
        ViewingConditions vc{};
        const double adaptingLuminance = 200.0 / kPi * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const Vec3 rgbW = mul(kXyzToCam16, kWhite);
        const double f = 0.8 + surround / 10.0;
        vc.c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        vc.nc = f;
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        // The gain for each cone: at d = 1 it would bring white's response to exactly 100, at d =
        // 0 it would change nothing.
        for (int i = 0; i < 3; ++i)
            vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        vc.flRoot = std::pow(vc.fl, 0.25);
        vc.n = yFromLstar(backgroundLstar) / kWhite[1];
        vc.z = 1.48 + std::sqrt(vc.n);
        vc.nbb = 0.725 / std::pow(vc.n, 0.2);
        vc.ncb = vc.nbb;
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(vc.fl * vc.rgbD[i] * rgbW[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * factor / (factor + 27.13);
        }
        // White's achromatic response, weighted like p2 in camFromXyz, so that white comes out at
        // J = 100.
        vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
        // These two mirror camFromXyz, which multiplies by the same power term and raises to c *
        // z; a change on one side must be made on the other.
        vc.tDivisor = std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
        vc.jExponent = 1.0 / vc.c / vc.z;
        return vc;
    }
};

struct Cam
{
    double hue, chroma, j;
};

Cam camFromXyz(const Vec3 &xyz)
{
    const auto &vc = ViewingConditions::standard();
    const Vec3 cone = mul(kXyzToCam16, xyz);
    Vec3 adapted;
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * cone[i];
        // A fractional power of a negative base is NaN, so the magnitude is compressed and the
        // sign put back afterwards.
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        adapted[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * adapted[0] - 12.0 * adapted[1] + adapted[2]) / 11.0;
    const double b = (adapted[0] + adapted[1] - 2.0 * adapted[2]) / 9.0;
    const double u = (20.0 * adapted[0] + 20.0 * adapted[1] + 21.0 * adapted[2]) / 20.0;
    const double p2 = (40.0 * adapted[0] + 20.0 * adapted[1] + adapted[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

// The terms of xyzFromCam that depend on the hue alone: the solvers below vary J and chroma
// at one hue.
struct HueTerms
{
    explicit HueTerms(double hue)
    {
        const auto &vc = ViewingConditions::standard();
        const double hRad = hue * kPi / 180.0;
        const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
        p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
        hSin = std::sin(hRad);
        hCos = std::cos(hRad);
    }
    double p1, hSin, hCos;
};

// Undoes camFromXyz in reverse: t from chroma, the achromatic response from J, a and b along the
// hue direction, then the adapted responses and the cones.
Vec3 xyzFromCam(double j, double chroma, const HueTerms &h)
{
    const auto &vc = ViewingConditions::standard();
    // At J = 0 the division would be by zero, so black is treated as having no chroma.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / vc.tDivisor, 1.0 / 0.9);
    const double ac = vc.aw * std::pow(j / 100.0, vc.jExponent);
    const double p1 = h.p1;
    const double p2 = ac / vc.nbb;
    const double hSin = h.hSin;
    const double hCos = h.hCos;
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone;
    for (int i = 0; i < 3; ++i) {
        // Inverts x = 400f / (f + 27.13). For a response beyond 400 the quotient turns negative;
        // the max holds it at 0 so that pow does not return NaN.
        const double base = std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
        cone[i] = signum(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    return mul(kCam16ToXyz, cone);
}

QRgb grey(double tone)
{
    const int v = delinearized(yFromLstar(tone));
    return qRgb(v, v, v);
}

// The J at which hue and chroma give the luminance `y`; luminance grows with J.
double solveJ(const HueTerms &hue, double chroma, double y)
{
    // The bracket reaches past white's J of 100, and 48 halvings shrink its width of 160 to less
    // than 1e-12. A luminance outside the bracket's reach ends at one of its ends.
    double lo = 0.0;
    double hi = 160.0;
    for (int i = 0; i < 48; ++i) {
        const double mid = (lo + hi) / 2.0;
        if (xyzFromCam(mid, chroma, hue)[1] < y)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2.0;
}

// Linear sRGB of the colour, or nothing when it lies outside the gamut.
bool inGamut(const Vec3 &linear)
{
    // The margin absorbs rounding at the gamut's edge, and delinearized clamps what little is left
    // over. NaN fails both comparisons and so counts as outside.
    constexpr double eps = 1e-7;
    return std::all_of(linear.begin(), linear.end(), [](double c) { return c >= -eps && c <= 100.0 + eps; });
}

// Each call evaluates xyzFromCam 49 times, 48 of them in solveJ; a toArgb call that has to reduce
// chroma makes 25 such calls.
Vec3 linearAt(const HueTerms &hue, double chroma, double y)
{
    return mul(kXyzToSrgb, xyzFromCam(solveJ(hue, chroma, y), chroma, hue));
}

QRgb argbFromLinear(const Vec3 &linear)
{
    return qRgb(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

} // namespace

double lstarFromArgb(QRgb argb)
{
    const Vec3 linear{linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))};
    return lstarFromY(mul(kSrgbToXyz, linear)[1]);
}

Hct fromArgb(QRgb argb)
{
    const Vec3 linear{linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))};
    const Vec3 xyz = mul(kSrgbToXyz, linear);
    const Cam cam = camFromXyz(xyz);
    return {cam.hue, cam.chroma, lstarFromY(xyz[1])};
}

QRgb toArgb(double hue, double chroma, double tone)
{
    // Greys skip the model, whose neutral is not exactly sRGB's grey. The ends of the tone range
    // leave only black or white, so tone 120 gives white whatever the chroma.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return grey(std::clamp(tone, 0.0, 100.0));
    const HueTerms terms(sanitizeDegrees(hue));
    const double y = yFromLstar(tone);
    Vec3 linear = linearAt(terms, chroma, y);
    if (inGamut(linear))
        return argbFromLinear(linear);
    // The largest chroma inside sRGB at this hue and tone.
    double lo = 0.0;
    // hi is known to be outside, while lo starts at 0 without being tested. For chroma 48 the
    // first trial is 24; if it fits, the next is 36. best keeps the last colour that fitted and
    // stays empty when none did.
    double hi = chroma;
    std::optional<Vec3> best;
    for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) / 2.0;
        const Vec3 candidate = linearAt(terms, mid, y);
        if (inGamut(candidate)) {
            lo = mid;
            best = candidate;
        } else {
            hi = mid;
        }
    }
    if (best)
        return argbFromLinear(*best);
    // Near white and black no chroma at this hue stays inside (CAM16's neutral is not sRGB's
    // grey there): take the colour towards the grey of the same luminance, up to the gamut's
    // edge. Luminance is linear in linear RGB, so the tone holds.
    const Vec3 greyPoint{y, y, y};
    // The fraction of the way from the grey to the colour, limited by the channel that leaves the
    // range first. With y = 95 and a channel at 120, t is 5 / 25 = 0.2 and the channel lands on
    // 100. y lies strictly between 0 and 100 here, so d is never zero where it divides.
    double t = 1.0;
    for (int i = 0; i < 3; ++i) {
        const double d = linear[i] - y;
        if (linear[i] > 100.0)
            t = std::min(t, (100.0 - y) / d);
        else if (linear[i] < 0.0)
            t = std::min(t, -y / d);
    }
    Vec3 edge;
    for (int i = 0; i < 3; ++i)
        edge[i] = greyPoint[i] + t * (linear[i] - greyPoint[i]);
    return argbFromLinear(edge);
}

CorePalette CorePalette::fromSeed(QRgb seed)
{
    const Hct hct = fromArgb(seed);
    CorePalette palette;
    // The floor keeps the primary colourful for a dull seed: chroma 20 is raised to 48, while 70
    // stays 70.
    palette.primary = TonalPalette(hct.hue, std::max(48.0, hct.chroma));
    palette.secondary = TonalPalette(hct.hue, 16.0);
    // The sum may pass 360; toArgb wraps it, so a seed hue of 330 gives 30.
    palette.tertiary = TonalPalette(hct.hue + 60.0, 24.0);
    palette.neutral = TonalPalette(hct.hue, 4.0);
    palette.neutralVariant = TonalPalette(hct.hue, 8.0);
    palette.error = TonalPalette(25.0, 84.0);
    return palette;
}

} // namespace kv::hct
