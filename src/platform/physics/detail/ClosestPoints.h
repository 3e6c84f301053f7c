#pragma once
// Closest points of a segment (a capsule's core) and a point, a segment or a
// triangle, in closed form, for the pairs the physics world measures without
// Bullet's iterative search (GJK).
#include <LinearMath/btVector3.h>

namespace Platform::detail {

// The point of segment [p, q] closest to x.
inline btVector3 ClosestOnSegment(const btVector3& x, const btVector3& p, const btVector3& q) {
    btVector3 d = q - p;
    btScalar length2 = d.length2();
    if (length2 <= SIMD_EPSILON) return p;
    return p + d * btClamped(d.dot(x - p) / length2, btScalar(0), btScalar(1));
}

// The closest points of segments [p1, q1] and [p2, q2] (on1 on the first).
inline void ClosestOnSegments(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                              const btVector3& q2, btVector3& on1, btVector3& on2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= SIMD_EPSILON && e <= SIMD_EPSILON) {
        // two points
    } else if (a <= SIMD_EPSILON) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= SIMD_EPSILON) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denominator = a * e - b * b;
            // Parallel segments: any s will do, the nearest t follows.
            s = denominator > SIMD_EPSILON * a * e
                    ? btClamped((b * f - c * e) / denominator, btScalar(0), btScalar(1))
                    : btScalar(0);
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    on1 = p1 + d1 * s;
    on2 = p2 + d2 * t;
}

// The point of triangle abc closest to x (by the region of the triangle x
// projects into: a corner, an edge or the face).
inline btVector3 ClosestOnTriangle(const btVector3& x, const btVector3& a, const btVector3& b,
                                   const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ax = x - a;
    const btScalar d1 = ab.dot(ax), d2 = ac.dot(ax);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bx = x - b;
    const btScalar d3 = ab.dot(bx), d4 = ac.dot(bx);
    if (d3 >= 0 && d4 <= d3) return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cx = x - c;
    const btScalar d5 = ab.dot(cx), d6 = ac.dot(cx);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const btScalar scale = 1 / (va + vb + vc);
    return a + ab * (vb * scale) + ac * (vc * scale);
}

// The closest points of segment [p, q] and triangle abc. False when the
// segment meets the triangle or the triangle has no area: then there is no
// single pair of closest points outside each other to give.
inline bool ClosestSegmentTriangle(const btVector3& p, const btVector3& q, const btVector3& a,
                                   const btVector3& b, const btVector3& c, btVector3& onSegment,
                                   btVector3& onTriangle) {
    const btVector3 normal = (b - a).cross(c - a);
    const btScalar area2 = normal.length2();
    const btScalar size2 = (b - a).length2() + (c - a).length2() + (c - b).length2();
    if (!(area2 > SIMD_EPSILON * size2 * size2)) return false;
    const btScalar dp = normal.dot(p - a), dq = normal.dot(q - a);
    auto over = [&](const btVector3& x) {
        return normal.dot((b - a).cross(x - a)) >= 0 && normal.dot((c - b).cross(x - b)) >= 0 &&
               normal.dot((a - c).cross(x - c)) >= 0;
    };
    if ((dp <= 0 && dq >= 0) || (dp >= 0 && dq <= 0)) {
        // The segment reaches the triangle's plane: through the triangle?
        if (over(dp == dq ? p : p + (q - p) * (dp / (dp - dq)))) return false;
    } else {
        // All on one side: an end nearest the plane that lies over the
        // triangle is nearest of all (a bone lying on the floor).
        const btVector3& nearer = btFabs(dp) <= btFabs(dq) ? p : q;
        if (over(nearer)) {
            onSegment = nearer;
            onTriangle = ClosestOnTriangle(nearer, a, b, c);
            return true;
        }
    }
    // Otherwise the closest points lie at an end of the segment or on an
    // edge of the triangle.
    btScalar best = SIMD_INFINITY;
    auto consider = [&](const btVector3& s, const btVector3& t) {
        btScalar d2 = (s - t).length2();
        if (d2 < best) {
            best = d2;
            onSegment = s;
            onTriangle = t;
        }
    };
    consider(p, ClosestOnTriangle(p, a, b, c));
    consider(q, ClosestOnTriangle(q, a, b, c));
    const btVector3* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        btVector3 s, t;
        ClosestOnSegments(p, q, *corners[i], *corners[(i + 1) % 3], s, t);
        consider(s, t);
    }
    return true;
}

}  // namespace Platform::detail

namespace Platform::detail {

// Where a ray from `from` along `along` (its whole length: fractions 0 to 1)
// first reaches the surface of a sphere of `radius` about `centre`, or of a
// capsule (the points within `radius` of segment [p, q]): the fraction and
// the outward normal there. False when it misses, or when it starts on or
// inside the surface (then it does not enter it anywhere).
inline bool RayEntersSphere(const btVector3& from, const btVector3& along, const btVector3& centre,
                            btScalar radius, btScalar& fraction, btVector3& normal) {
    const btVector3 m = from - centre;
    const btScalar c = m.length2() - radius * radius;
    if (c <= 0) return false;
    const btScalar a = along.length2();
    const btScalar b = m.dot(along);
    if (b >= 0 || a <= SIMD_EPSILON) return false;
    const btScalar discriminant = b * b - a * c;
    if (discriminant < 0) return false;
    const btScalar t = (-b - btSqrt(discriminant)) / a;
    if (t > 1) return false;
    fraction = btMax(t, btScalar(0));
    normal = (m + along * fraction) / radius;
    normal.normalize();
    return true;
}

inline bool RayEntersCapsule(const btVector3& from, const btVector3& along, const btVector3& p,
                             const btVector3& q, btScalar radius, btScalar& fraction,
                             btVector3& normal) {
    if ((from - ClosestOnSegment(from, p, q)).length2() <= radius * radius) return false;
    const btVector3 axis = q - p;
    const btScalar length2 = axis.length2();
    bool hit = false;
    btScalar best = 1;
    if (length2 > SIMD_EPSILON) {
        // The side: the infinite cylinder, where it lies between the caps.
        const btVector3 m = from - p;
        const btScalar md = m.dot(axis), nd = along.dot(axis);
        const btScalar a = along.length2() * length2 - nd * nd;
        const btScalar b = m.dot(along) * length2 - md * nd;
        const btScalar c = m.length2() * length2 - md * md - radius * radius * length2;
        if (a > SIMD_EPSILON * length2 && c > 0) {
            const btScalar discriminant = b * b - a * c;
            if (discriminant >= 0 && b < 0) {
                const btScalar t = (-b - btSqrt(discriminant)) / a;
                const btScalar s = md + t * nd;
                if (t >= 0 && t <= best && s >= 0 && s <= length2) {
                    best = t;
                    const btVector3 at = from + along * t;
                    normal = at - (p + axis * (s / length2));
                    hit = true;
                }
            }
        }
    }
    // The caps' spheres: the ray enters the capsule where it first enters
    // one of its three parts (through an end of the cylinder it would be
    // inside a cap's sphere already).
    for (const btVector3* end : {&p, &q}) {
        btScalar t;
        btVector3 n;
        if (RayEntersSphere(from, along, *end, radius, t, n) && (!hit || t < best)) {
            best = t;
            normal = n;
            hit = true;
        }
    }
    if (!hit) return false;
    fraction = best;
    normal.normalize();
    return true;
}

}  // namespace Platform::detail
