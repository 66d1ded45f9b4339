#!/usr/bin/env python3
# The expected colours of test_color_scheme.cpp, computed apart from the C++ code: CAM16 (Li et al.
# 2017) under the default viewing conditions, hue-chroma-tone (CAM16 hue and chroma, CIE L* as
# tone), the tonal-spot palettes and the role tones. Run: color_scheme_reference.py [AARRGGBB]
import math, sys

def lin(c):
    c /= 255.0
    return (c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4) * 100.0
def delin(l):
    l /= 100.0
    v = l * 12.92 if l <= 0.0031308 else 1.055 * l ** (1 / 2.4) - 0.055
    return max(0, min(255, round(v * 255.0)))
def labf(t):
    e = 216 / 24389; k = 24389 / 27
    return t ** (1 / 3) if t > e else (k * t + 16) / 116
def labinv(ft):
    e = 216 / 24389; k = 24389 / 27
    return ft ** 3 if ft ** 3 > e else (116 * ft - 16) / k
def y_from_lstar(L): return 100.0 * labinv((L + 16) / 116)
def lstar_from_y(Y): return 116 * labf(Y / 100) - 16

SRGB_TO_XYZ = [[0.41233895, 0.35762064, 0.18051042], [0.2126, 0.7152, 0.0722], [0.01932141, 0.11916382, 0.95034478]]
def mat_inv(m):
    a, b, c = m[0]; d, e, f = m[1]; g, h, i = m[2]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]
def mul(m, v): return [sum(m[r][k] * v[k] for k in range(3)) for r in range(3)]
XYZ_TO_SRGB = mat_inv(SRGB_TO_XYZ)
M16 = [[0.401288, 0.650173, -0.051461], [-0.250268, 1.204414, 0.045854], [-0.002079, 0.048952, 0.953127]]
M16I = mat_inv(M16)

# Default viewing conditions: D65 white, adapting luminance from L* 50, background L* 50, average surround.
WHITE = [95.047, 100.0, 108.883]
LA = 200 / math.pi * y_from_lstar(50) / 100
YB = y_from_lstar(50)
F, C_S, NC = 1.0, 0.69, 1.0
RGBW = mul(M16, WHITE)
D = max(0, min(1, F * (1 - (1 / 3.6) * math.exp((-LA - 42) / 92))))
DRGB = [D * 100 / w + 1 - D for w in RGBW]
k = 1 / (5 * LA + 1); k4 = k ** 4
FL = k4 * LA + 0.1 * (1 - k4) ** 2 * (5 * LA) ** (1 / 3)
N = YB / WHITE[1]; Z = 1.48 + math.sqrt(N); NBB = 0.725 / N ** 0.2
def adapt(c):
    f = (FL * abs(c) / 100) ** 0.42
    return math.copysign(400 * f / (f + 27.13), c)
RGBAW = [adapt(DRGB[i] * RGBW[i]) for i in range(3)]
AW = (2 * RGBAW[0] + RGBAW[1] + 0.05 * RGBAW[2]) * NBB

def cam16(argb):
    rgb = [lin((argb >> s) & 255) for s in (16, 8, 0)]
    xyz = mul(SRGB_TO_XYZ, rgb)
    ra, ga, ba = [adapt(DRGB[i] * c) for i, c in enumerate(mul(M16, xyz))]
    a = (11 * ra - 12 * ga + ba) / 11; b = (ra + ga - 2 * ba) / 9
    h = math.degrees(math.atan2(b, a)) % 360
    A = (2 * ra + ga + 0.05 * ba) * NBB
    J = 100 * (A / AW) ** (C_S * Z)
    et = 0.25 * (math.cos(math.radians(h) + 2) + 3.8)
    t = 50000 / 13 * et * NC * NBB * math.hypot(a, b) / ((20 * ra + 20 * ga + 21 * ba) / 20 + 0.305)
    alpha = t ** 0.9 * (1.64 - 0.29 ** N) ** 0.73
    return h, alpha * math.sqrt(J / 100), J

def cam16_inverse_linear_rgb(J, C, h):
    alpha = 0 if J == 0 else C / math.sqrt(J / 100)
    t = (alpha / (1.64 - 0.29 ** N) ** 0.73) ** (1 / 0.9)
    hr = math.radians(h)
    et = 0.25 * (math.cos(hr + 2) + 3.8)
    ac = AW * (J / 100) ** (1 / (C_S * Z))
    p1 = et * 50000 / 13 * NC * NBB
    p2 = ac / NBB
    g = 23 * (p2 + 0.305) * t / (23 * p1 + 11 * t * math.cos(hr) + 108 * t * math.sin(hr))
    a, b = g * math.cos(hr), g * math.sin(hr)
    ra = (460 * p2 + 451 * a + 288 * b) / 1403
    ga = (460 * p2 - 891 * a - 261 * b) / 1403
    ba = (460 * p2 - 220 * a - 6300 * b) / 1403
    def unadapt(x):
        base = max(0, 27.13 * abs(x) / (400 - abs(x)))
        return math.copysign(100 / FL * base ** (1 / 0.42), x)
    rgbc = [unadapt(ra), unadapt(ga), unadapt(ba)]
    xyz = mul(M16I, [rgbc[i] / DRGB[i] for i in range(3)])
    return mul(XYZ_TO_SRGB, xyz), xyz[1]

def solve_j(C, h, y):
    lo, hi = 0.0, 100.0
    for _ in range(80):
        mid = (lo + hi) / 2
        _, ym = cam16_inverse_linear_rgb(mid, C, h)
        lo, hi = (mid, hi) if ym < y else (lo, mid)
    return cam16_inverse_linear_rgb((lo + hi) / 2, C, h)[0]

def in_gamut(rgb): return all(-1e-9 <= c <= 100 + 1e-9 for c in rgb)

def hct_to_argb(h, C, T):
    y = y_from_lstar(T)
    if C < 1e-4 or T < 1e-4 or T > 99.9999:
        v = delin(y); return 0xFF000000 | v << 16 | v << 8 | v
    rgb = solve_j(C, h, y)
    if not in_gamut(rgb):
        lo, hi = 0.0, C
        for _ in range(60):
            mid = (lo + hi) / 2
            lo, hi = (mid, hi) if in_gamut(solve_j(mid, h, y)) else (lo, mid)
        rgb = solve_j(lo, h, y)
    r, g, b = [delin(max(0, min(100, c))) for c in rgb]
    return 0xFF000000 | r << 16 | g << 8 | b

# Tonal spot: palette (hue offset, chroma); role -> (palette, light tone, dark tone).
def palettes(seed):
    h, _, _ = cam16(seed)
    return {"primary": (h, 36), "secondary": (h, 16), "tertiary": ((h + 60) % 360, 24),
            "neutral": (h, 6), "neutralVariant": (h, 8), "error": (25, 84)}
ROLES = [
    ("primary", "primary", 40, 80), ("onPrimary", "primary", 100, 20),
    ("primaryContainer", "primary", 90, 30), ("onPrimaryContainer", "primary", 10, 90),
    ("inversePrimary", "primary", 80, 40),
    ("secondary", "secondary", 40, 80), ("onSecondary", "secondary", 100, 20),
    ("secondaryContainer", "secondary", 90, 30), ("onSecondaryContainer", "secondary", 10, 90),
    ("tertiary", "tertiary", 40, 80), ("onTertiary", "tertiary", 100, 20),
    ("tertiaryContainer", "tertiary", 90, 30), ("onTertiaryContainer", "tertiary", 10, 90),
    ("error", "error", 40, 80), ("onError", "error", 100, 20),
    ("errorContainer", "error", 90, 30), ("onErrorContainer", "error", 10, 90),
    ("surface", "neutral", 98, 6), ("onSurface", "neutral", 10, 90),
    ("surfaceDim", "neutral", 87, 6), ("surfaceBright", "neutral", 98, 24),
    ("surfaceContainerLowest", "neutral", 100, 4), ("surfaceContainerLow", "neutral", 96, 10),
    ("surfaceContainer", "neutral", 94, 12), ("surfaceContainerHigh", "neutral", 92, 17),
    ("surfaceContainerHighest", "neutral", 90, 22),
    ("onSurfaceVariant", "neutralVariant", 30, 80),
    ("inverseSurface", "neutral", 20, 90), ("inverseOnSurface", "neutral", 95, 20),
    ("outline", "neutralVariant", 50, 60), ("outlineVariant", "neutralVariant", 80, 30),
]
def scheme(seed, dark):
    p = palettes(seed)
    return {name: hct_to_argb(*p[pal], dt if dark else lt) for name, pal, lt, dt in ROLES}

if __name__ == "__main__":
    seed = int(sys.argv[1], 16) if len(sys.argv) > 1 else 0xFF1F8FFF
    h, c, _ = cam16(seed)
    tone = lstar_from_y(mul(SRGB_TO_XYZ, [lin((seed >> s) & 255) for s in (16, 8, 0)])[1])
    print(f"seed hue {h:.3f} chroma {c:.3f} tone {tone:.3f}")
    light, dark = scheme(seed, False), scheme(seed, True)
    for name, *_ in ROLES:
        print(f"{name:26s} 0x{light[name]:08X} 0x{dark[name]:08X}")
