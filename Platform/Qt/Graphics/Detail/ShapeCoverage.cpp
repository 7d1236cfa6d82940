#include "Platform/Qt/Graphics/Detail/ShapeCoverage.hpp"

#include "Platform/Qt/Graphics/Detail/FillTileCache.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform::qt {

namespace {

    // Control distance for a quarter circle drawn with one cubic curve, as layers' paths draw it.
    constexpr double kappa = 0.5522847498307936;

    // Whole pixels below and above a device coordinate (within ±2^24 here). Written out because
    // std::floor and std::ceil are calls on the processors the build targets, and they are most of
    // the work at a corner.
    int floorToInt(double v)
    {
        const int i = static_cast<int>(v);
        return i - (v < i);
    }
    int ceilToInt(double v)
    {
        const int i = static_cast<int>(v);
        return i + (v > i);
    }

    // Qt's rasteriser takes a path's points to 1/64 pixel (halves away from zero).
    double toSixtyFourths(double v)
    {
        const double scaled = v * 64;
        return static_cast<double>(static_cast<long long>(scaled + (scaled < 0 ? -0.5 : 0.5))) / 64;
    }

    struct Point {
        double x, y;
    };

    // A quarter circle of `radius` from (0, radius) to (radius, 0) flattened into lines as Qt's outline
    // mapper flattens a cubic curve (halving it until its control points lie within `flatness` of the
    // chord, at most nine times over), start included.
    void flattenQuarterCircle(double radius, double flatness, std::vector<Point>& out)
    {
        struct Bezier {
            double x1, y1, x2, y2, x3, y3, x4, y4;
        };
        out.clear();
        Bezier stack[10];
        int levels[10];
        stack[0] = { 0, radius, kappa * radius, radius, radius, kappa * radius, radius, 0 };
        out.push_back({ stack[0].x1, stack[0].y1 });
        levels[0] = 9;
        int top = 0;
        while (top >= 0) {
            Bezier& b = stack[top];
            const double dy = b.y4 - b.y1, dx = b.x4 - b.x1;
            double length = std::abs(dx) + std::abs(dy);
            double distance;
            if (length > 1) {
                distance = std::abs(dx * (b.y1 - b.y2) - dy * (b.x1 - b.x2))
                    + std::abs(dx * (b.y1 - b.y3) - dy * (b.x1 - b.x3));
            } else {
                distance
                    = std::abs(b.x1 - b.x2) + std::abs(b.y1 - b.y2) + std::abs(b.x1 - b.x3) + std::abs(b.y1 - b.y3);
                length = 1;
            }
            if (distance < flatness * length || levels[top] == 0) {
                out.push_back({ b.x4, b.y4 });
                --top;
                continue;
            }
            // The first half goes on top of the stack, so points come in order along the curve.
            Bezier& first = stack[top + 1];
            const Bezier whole = b;
            const double cx = (whole.x2 + whole.x3) * 0.5, cy = (whole.y2 + whole.y3) * 0.5;
            first.x1 = whole.x1;
            first.y1 = whole.y1;
            first.x2 = (whole.x1 + whole.x2) * 0.5;
            first.y2 = (whole.y1 + whole.y2) * 0.5;
            b.x3 = (whole.x3 + whole.x4) * 0.5;
            b.y3 = (whole.y3 + whole.y4) * 0.5;
            b.x4 = whole.x4;
            b.y4 = whole.y4;
            first.x3 = (first.x2 + cx) * 0.5;
            first.y3 = (first.y2 + cy) * 0.5;
            b.x2 = (b.x3 + cx) * 0.5;
            b.y2 = (b.y3 + cy) * 0.5;
            first.x4 = b.x1 = (first.x3 + b.x2) * 0.5;
            first.y4 = b.y1 = (first.y3 + b.y2) * 0.5;
            levels[top + 1] = --levels[top];
            ++top;
        }
    }

    // The area a rounded corner cuts from each pixel of its rectangle's corner: the polygon between
    // the rectangle's corner and the flattened arc, swept into exact pixel areas.
    struct CornerCut {
        int column = 0, row = 0, width = 0, height = 0;
        const float* cut = nullptr; // width × height, row by row
        // Per row, the columns the arc crosses, [begin, end): to the edge's side of them the corner
        // cuts everything, to the other side nothing.
        const int* arcBegin = nullptr;
        const int* arcEnd = nullptr;
        bool left = false;
        bool turned = false; // the cuts are the opposite corner's, turned half round

        void arcColumns(int j, int& begin, int& end) const
        {
            int y = j - row;
            if (!turned) {
                begin = column + arcBegin[y];
                end = column + arcEnd[y];
                return;
            }
            y = height - 1 - y;
            begin = column + width - arcEnd[y];
            end = column + width - arcBegin[y];
        }

        float at(int i, int j) const
        {
            int x = i - column, y = j - row;
            if (x < 0 || x >= width || y < 0 || y >= height)
                return 0.0f;
            if (turned) {
                x = width - 1 - x;
                y = height - 1 - y;
            }
            return cut[y * width + x];
        }
        bool coversRow(int j) const { return j >= row && j < row + height; }
    };

    // Adds the signed area of a line's part in one row, from x to xNext and d high (negative going
    // up), to the row's cells.
    void accumulateInRow(float* line, double x, double xNext, double d, int* touchedBegin, int* touchedEnd)
    {
        const double xa = std::max(0.0, std::min(x, xNext)), xb = std::max(0.0, std::max(x, xNext));
        const int ia = floorToInt(xa);
        const double xaFloor = ia;
        const int ib = ceilToInt(xb);
        if (touchedBegin) {
            *touchedBegin = std::min(*touchedBegin, ia);
            *touchedEnd = std::max(*touchedEnd, std::max(ib, ia + 1));
        }
        if (ib <= ia + 1) {
            const double mid = 0.5 * (x + xNext) - xaFloor;
            line[ia] += static_cast<float>(d - d * mid);
            line[ia + 1] += static_cast<float>(d * mid);
            return;
        }
        const double s = 1 / (xb - xa);
        const double fa = xa - xaFloor;
        const double a0 = 0.5 * s * (1 - fa) * (1 - fa);
        const double fb = xb - ib + 1;
        const double am = 0.5 * s * fb * fb;
        line[ia] += static_cast<float>(d * a0);
        if (ib == ia + 2) {
            line[ia + 1] += static_cast<float>(d * (1 - a0 - am));
        } else {
            const double a1 = s * (1.5 - fa);
            line[ia + 1] += static_cast<float>(d * (a1 - a0));
            for (int i = ia + 2; i < ib - 1; ++i)
                line[i] += static_cast<float>(d * s);
            const double a2 = a1 + (ib - ia - 3) * s;
            line[ib - 1] += static_cast<float>(d * (1 - a2 - am));
        }
        line[ib] += static_cast<float>(d * am);
    }

    // Adds a line's signed area to the cells it crosses (the accumulation that a running sum along
    // each row turns into exact coverage): cells are `stride` wide, `origin` at cell (0, 0), and the
    // line lies inside them. Where given, each row's range of columns the line crosses is widened.
    void accumulateLine(Point p0, Point p1, const Point& origin, int stride, int rows, float* cells,
        int* touchedBegin = nullptr, int* touchedEnd = nullptr)
    {
        p0 = { p0.x - origin.x, p0.y - origin.y };
        p1 = { p1.x - origin.x, p1.y - origin.y };
        if (p0.y == p1.y)
            return;
        double dir = 1;
        if (p0.y > p1.y) {
            std::swap(p0, p1);
            dir = -1;
        }
        const int firstRow = std::max(0, floorToInt(p0.y));
        const int endRow = std::min(rows, ceilToInt(p1.y));
        if (endRow == firstRow + 1) {
            // Most lines of a flattened arc stay in one row.
            accumulateInRow(cells + static_cast<std::ptrdiff_t>(firstRow) * stride, p0.x, p1.x, (p1.y - p0.y) * dir,
                touchedBegin ? touchedBegin + firstRow : nullptr, touchedEnd ? touchedEnd + firstRow : nullptr);
            return;
        }
        const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
        double x = p0.x;
        for (int y = firstRow; y < endRow; ++y) {
            const double dy = std::min(y + 1.0, p1.y) - std::max(static_cast<double>(y), p0.y);
            const double xNext = y + 1 == endRow ? p1.x : x + dxdy * dy;
            accumulateInRow(cells + static_cast<std::ptrdiff_t>(y) * stride, x, xNext, dy * dir,
                touchedBegin ? touchedBegin + y : nullptr, touchedEnd ? touchedEnd + y : nullptr);
            x = xNext;
        }
    }

    struct Scratch {
        // The flattened arc of the last radius (forward and reversed).
        std::vector<Point> arc, reversedArc;
        double arcRadius = -1, arcFlatness = -1;
        std::vector<Point> polygon;
        std::vector<float> cells;
    };

    // A rectangle on whole-1/64 edges with the cuts of its rounded corners.
    struct Outline {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        CornerCut cuts[4];
        int cutCount = 0;
    };

    Outline outline(const DeviceRoundedRect& r, Scratch& scratch, std::vector<float>& storage, std::vector<int>& arcs)
    {
        Outline o;
        o.x0 = toSixtyFourths(r.x0);
        o.y0 = toSixtyFourths(r.y0);
        o.x1 = toSixtyFourths(r.x1);
        o.y1 = toSixtyFourths(r.y1);
        if (r.corners == 0 || r.radius <= 0 || r.rx <= 0 || r.ry <= 0)
            return o;
        // Layers' paths run clockwise in their own space, so the corners at minimum x and y and at
        // maximum x and y turn from the vertical edge to the horizontal one, the others the other way.
        // Like shapes come in runs (a layer's border after its background, rows of like layers), so
        // the arcs of the last radius are kept.
        if (r.radius != scratch.arcRadius || r.flatness != scratch.arcFlatness) {
            flattenQuarterCircle(r.radius, r.flatness, scratch.arc);
            // The curve the other way round is this one with x and y swapped, halved alike.
            scratch.reversedArc.clear();
            for (auto p = scratch.arc.rbegin(); p != scratch.arc.rend(); ++p)
                scratch.reversedArc.push_back({ p->y, p->x });
            scratch.arcRadius = r.radius;
            scratch.arcFlatness = r.flatness;
        }
        const double sx = r.rx / r.radius, sy = r.ry / r.radius;
        // Cut areas of all corners share one buffer, laid out before any pointer into it is taken.
        struct Pending {
            int column, row, width, height;
            std::size_t offset, arcOffset;
            bool turned;
            bool left, top, reversed;
            double cx, cy;
        };
        Pending pending[4];
        std::size_t total = 0;
        using R = DeviceRoundedRect;
        int count = 0;
        for (const unsigned corner : { R::topLeft, R::topRight, R::bottomLeft, R::bottomRight }) {
            if (!(r.corners & corner))
                continue;
            const bool left = corner == R::topLeft || corner == R::bottomLeft;
            const bool top = corner == R::topLeft || corner == R::topRight;
            const bool reversed = (left == top) != r.mirrored;
            // The arc runs from the horizontal edge (u 0) to the vertical one (v 0), outward from
            // its centre.
            const double cx = left ? r.x0 + r.rx : r.x1 - r.rx;
            const double cy = top ? r.y0 + r.ry : r.y1 - r.ry;
            // A corner whose centre lies a whole number of pixels from the opposite one's, mirrored
            // through both axes, cuts the same areas turned half round: its arc turns the same way.
            bool shared = false;
            for (int k = 0; k < count && !shared; ++k) {
                const Pending& p = pending[k];
                const double sumX = cx + p.cx, sumY = cy + p.cy;
                if (p.turned || p.left == left || p.top == top || p.reversed != reversed || floorToInt(sumX) != sumX
                    || floorToInt(sumY) != sumY)
                    continue;
                pending[count]
                    = { static_cast<int>(sumX) - p.column - p.width, static_cast<int>(sumY) - p.row - p.height, p.width,
                          p.height, p.offset, p.arcOffset, true, left, top, reversed, cx, cy };
                shared = true;
            }
            if (shared) {
                ++count;
                continue;
            }
            const double ox = left ? -sx : sx, oy = top ? -sy : sy;
            const Point corner0 { left ? o.x0 : o.x1, top ? o.y0 : o.y1 };
            scratch.polygon.clear();
            scratch.polygon.push_back(corner0);
            double minX = corner0.x, maxX = corner0.x, minY = corner0.y, maxY = corner0.y;
            for (const Point& p : reversed ? scratch.reversedArc : scratch.arc) {
                const Point q { toSixtyFourths(cx + ox * p.x), toSixtyFourths(cy + oy * p.y) };
                minX = std::min(minX, q.x);
                maxX = std::max(maxX, q.x);
                minY = std::min(minY, q.y);
                maxY = std::max(maxY, q.y);
                scratch.polygon.push_back(q);
            }
            const int column = floorToInt(minX), row = floorToInt(minY);
            const int width = ceilToInt(maxX) - column;
            const int height = ceilToInt(maxY) - row;
            if (width <= 0 || height <= 0)
                continue;
            // Two spare cells a row for the accumulation's spill past the last column.
            const int stride = width + 2;
            scratch.cells.assign(static_cast<std::size_t>(stride) * height, 0.0f);
            const Point origin { static_cast<double>(column), static_cast<double>(row) };
            const std::size_t arcOffset = arcs.size();
            arcs.resize(arcOffset + 2 * static_cast<std::size_t>(height));
            int* arcBegin = arcs.data() + arcOffset;
            int* arcEnd = arcBegin + height;
            std::fill_n(arcBegin, height, width);
            std::fill_n(arcEnd, height, 0);
            const std::size_t points = scratch.polygon.size();
            // The rectangle's edges (from its corner and back to it) lie on pixels the rows work out
            // anyway; only the arc's columns are marked.
            for (std::size_t k = 0; k < points; ++k) {
                const bool arc = k != 0 && k != points - 1;
                accumulateLine(scratch.polygon[k], scratch.polygon[(k + 1) % points], origin, stride, height,
                    scratch.cells.data(), arc ? arcBegin : nullptr, arc ? arcEnd : nullptr);
            }
            for (int y = 0; y < height; ++y) {
                if (arcBegin[y] >= arcEnd[y]) {
                    arcBegin[y] = 0;
                    arcEnd[y] = width;
                }
                arcEnd[y] = std::min(arcEnd[y], width);
            }
            pending[count] = { column, row, width, height, total, arcOffset, false, left, top, reversed, cx, cy };
            storage.resize(total + static_cast<std::size_t>(width) * height);
            float* out = storage.data() + total;
            for (int y = 0; y < height; ++y) {
                float sum = 0;
                const float* line = scratch.cells.data() + static_cast<std::size_t>(y) * stride;
                for (int x = 0; x < width; ++x) {
                    sum += line[x];
                    out[y * width + x] = std::min(1.0f, std::abs(sum));
                }
            }
            total += static_cast<std::size_t>(width) * height;
            ++count;
        }
        for (int k = 0; k < count; ++k) {
            const Pending& p = pending[k];
            const int* arcBegin = arcs.data() + p.arcOffset;
            o.cuts[k] = { p.column, p.row, p.width, p.height, storage.data() + p.offset, arcBegin, arcBegin + p.height,
                p.left, p.turned };
        }
        o.cutCount = count;
        return o;
    }

    // Columns of one row with the same area of the shape in each pixel.
    struct Piece {
        int begin, end;
        double area;
    };

    void rowPieces(const Outline& o, int row, int width, std::vector<Piece>& out)
    {
        out.clear();
        const double ta = std::max(static_cast<double>(row), o.y0), tb = std::min(row + 1.0, o.y1);
        if (tb <= ta || o.x1 <= o.x0)
            return;
        const double h = tb - ta;
        const int first = std::max(0, floorToInt(o.x0));
        const int last = std::min(width, ceilToInt(o.x1));
        const CornerCut* active[4];
        int activeCount = 0;
        const CornerCut* leftCut = nullptr;
        const CornerCut* rightCut = nullptr;
        bool crowded = false; // two corners on one side in this row
        for (int k = 0; k < o.cutCount; ++k) {
            const CornerCut& c = o.cuts[k];
            if (!c.coversRow(row))
                continue;
            active[activeCount++] = &c;
            const CornerCut*& side = c.left ? leftCut : rightCut;
            crowded = crowded || side;
            side = &c;
        }
        auto exact = [&](int from, int to) {
            for (int i = std::max(from, first); i < std::min(to, last); ++i) {
                double area = (std::min(i + 1.0, o.x1) - std::max(static_cast<double>(i), o.x0)) * h;
                for (int k = 0; k < activeCount; ++k)
                    area -= active[k]->at(i, row);
                out.push_back({ i, i + 1, area });
            }
        };
        // Pixels an edge or an arc crosses are worked out one by one; between an edge and its arc the
        // corner cuts everything, and between the arcs every pixel is covered for the row's height.
        int leftEdgeEnd = ceilToInt(o.x0), leftEnd = leftEdgeEnd, leftArc = leftEdgeEnd;
        int rightEdgeBegin = floorToInt(o.x1), rightBegin = rightEdgeBegin, rightArc = rightEdgeBegin;
        if (leftCut) {
            leftCut->arcColumns(row, leftArc, leftEnd);
            leftArc = std::max(leftArc, leftEdgeEnd);
            leftEnd = std::max(leftEnd, leftEdgeEnd);
        }
        if (rightCut) {
            rightCut->arcColumns(row, rightBegin, rightArc);
            rightArc = std::min(rightArc, rightEdgeBegin);
            rightBegin = std::min(rightBegin, rightEdgeBegin);
        }
        if (crowded || leftEnd >= rightBegin) {
            exact(first, last);
            return;
        }
        exact(first, leftEdgeEnd);
        exact(leftArc, leftEnd);
        if (std::max(leftEnd, first) < std::min(rightBegin, last))
            out.push_back({ std::max(leftEnd, first), std::min(rightBegin, last), h });
        exact(rightBegin, rightArc);
        exact(rightEdgeBegin, last);
    }

    // Whether a row misses the outline (0), lies wholly between its edges and corners (1), or
    // crosses an edge or a corner (2).
    int rowKind(const Outline& o, int row)
    {
        if (row + 1 <= o.y0 || row >= o.y1 || o.x1 <= o.x0)
            return 0;
        if (row < o.y0 || row + 1 > o.y1)
            return 2;
        for (int k = 0; k < o.cutCount; ++k)
            if (o.cuts[k].coversRow(row))
                return 2;
        return 1;
    }

    // The pieces of both rows, with the sum of their areas wherever they overlap.
    void addPieces(const std::vector<Piece>& a, const std::vector<Piece>& b, std::vector<Piece>& out)
    {
        out.clear();
        std::size_t ia = 0, ib = 0;
        int x = INT_MIN;
        while (true) {
            while (ia < a.size() && a[ia].end <= x)
                ++ia;
            while (ib < b.size() && b[ib].end <= x)
                ++ib;
            if (ia == a.size() && ib == b.size())
                return;
            const int nextA = ia < a.size() ? std::max(a[ia].begin, x) : INT_MAX;
            const int nextB = ib < b.size() ? std::max(b[ib].begin, x) : INT_MAX;
            const int start = std::min(nextA, nextB);
            int end = INT_MAX;
            double area = 0;
            if (ia < a.size()) {
                if (nextA <= start) {
                    area += a[ia].area;
                    end = std::min(end, a[ia].end);
                } else {
                    end = std::min(end, nextA);
                }
            }
            if (ib < b.size()) {
                if (nextB <= start) {
                    area += b[ib].area;
                    end = std::min(end, b[ib].end);
                } else {
                    end = std::min(end, nextB);
                }
            }
            out.push_back({ start, end, area });
            x = end;
        }
    }

    // Qt's antialiasing rasteriser: the winding number's integral over the pixel in 1/256, rounded
    // down; full coverage is 255, and under the even-odd rule values past one pixel fold back. A ring
    // drawn as two rounded rectangles turning alike thus covers a pixel that both outlines cross by the
    // sum of their areas (folded), not by their difference; the ring follows Qt there.
    std::uint8_t quantised(double area, bool evenOdd)
    {
        int c = floorToInt(area * 256 + 1e-3);
        if (evenOdd) {
            c &= 511;
            if (c > 256)
                c = 512 - c;
        }
        return static_cast<std::uint8_t>(std::clamp(c, 0, 255));
    }

    struct RowScratch {
        // A border's outer and inner outline keep their own arcs.
        Scratch outerOutline, innerOutline;
        std::vector<float> outerCuts, innerCuts;
        std::vector<int> outerArcs, innerArcs;
        std::vector<Piece> outer, inner, sum;
    };

} // namespace

DeviceShape DeviceShape::map(const RoundedRectShape& shape, const Transform& t)
{
    // The same geometry as the layer's path: the radius limited to half the shorter side, the inner
    // outline inset by the ring's width with the radius less that width.
    const double scaleX = std::abs(t.m11), scaleY = std::abs(t.m22);
    // Qt flattens curves to a quarter of a device pixel, reckoned in the path's own space.
    const double largest = std::max(scaleX, scaleY);
    const double flatness = largest == 0 ? 0.25 : 0.25 / largest;
    auto deviceRect = [&](double x, double y, double w, double h, double radius, unsigned corners) {
        DeviceRoundedRect r;
        const double ax = t.m11 * x + t.dx, bx = t.m11 * (x + w) + t.dx;
        const double ay = t.m22 * y + t.dy, by = t.m22 * (y + h) + t.dy;
        r.x0 = std::min(ax, bx);
        r.x1 = std::max(ax, bx);
        r.y0 = std::min(ay, by);
        r.y1 = std::max(ay, by);
        const double clamped = std::clamp(radius, 0.0, std::min(w, h) / 2);
        if (clamped <= 0 || (corners & 15) == 0)
            return r;
        r.radius = clamped;
        r.rx = clamped * scaleX;
        r.ry = clamped * scaleY;
        r.flatness = flatness;
        const bool flipX = t.m11 < 0, flipY = t.m22 < 0;
        r.mirrored = flipX != flipY;
        // Corner bits name minimum and maximum x and y of the shape's own space.
        for (unsigned bit = 0; bit < 4; ++bit) {
            if (!(corners & (1u << bit)))
                continue;
            const bool maxX = (bit & 1) != flipX, maxY = ((bit & 2) != 0) != flipY;
            r.corners |= maxY ? (maxX ? DeviceRoundedRect::bottomRight : DeviceRoundedRect::bottomLeft)
                              : (maxX ? DeviceRoundedRect::topRight : DeviceRoundedRect::topLeft);
        }
        return r;
    };
    const double x = std::min(shape.rect.x, shape.rect.x + shape.rect.width);
    const double y = std::min(shape.rect.y, shape.rect.y + shape.rect.height);
    const double w = std::abs(shape.rect.width), h = std::abs(shape.rect.height);
    DeviceShape result;
    result.outer = deviceRect(x, y, w, h, shape.radius, shape.corners);
    const double inset = shape.ringWidth;
    if (inset > 0 && w - 2 * inset > 0 && h - 2 * inset > 0) {
        result.ring = true;
        result.inner = deviceRect(x + inset, y + inset, w - 2 * inset, h - 2 * inset,
            shape.radius > 0 ? std::max(0.0, shape.radius - inset) : 0, shape.corners);
    }
    return result;
}

DeviceShape DeviceShape::translated(double dx, double dy) const
{
    DeviceShape moved = *this;
    for (DeviceRoundedRect* r : { &moved.outer, &moved.inner }) {
        if (r == &moved.inner && !ring)
            break; // unused, and kept out of the shape's key
        r->x0 += dx;
        r->x1 += dx;
        r->y0 += dy;
        r->y1 += dy;
    }
    return moved;
}

FillCoverage shapeCoverage(const DeviceShape& shape, int width, int height)
{
    thread_local RowScratch scratch;
    FillCoverage coverage;
    coverage.width = width;
    coverage.height = height;
    scratch.outerArcs.clear();
    scratch.innerArcs.clear();
    const Outline outer = outline(shape.outer, scratch.outerOutline, scratch.outerCuts, scratch.outerArcs);
    Outline inner;
    if (shape.ring)
        inner = outline(shape.inner, scratch.innerOutline, scratch.innerCuts, scratch.innerArcs);
    const int firstRow = std::max(0, floorToInt(outer.y0));
    const int lastRow = std::min(height, ceilToInt(outer.y1));
    coverage.runs.reserve(static_cast<std::size_t>(std::max(0, lastRow - firstRow)) * (shape.ring ? 6 : 3));
    // Rows between the corners, wholly inside the rectangle, are alike: runs are copied down them.
    int previousKind = -1;
    std::size_t previousRuns = 0;
    for (int row = firstRow; row < lastRow; ++row) {
        const int kind = rowKind(outer, row) * 3 + (shape.ring ? rowKind(inner, row) : 0);
        const bool plain = kind % 3 != 2 && kind / 3 == 1;
        if (plain && kind == previousKind) {
            const std::size_t end = coverage.runs.size();
            for (std::size_t k = previousRuns; k < end; ++k) {
                CoverageRun run = coverage.runs[k];
                ++run.y;
                coverage.runs.push_back(run);
            }
            previousRuns = end;
            continue;
        }
        previousKind = kind;
        previousRuns = coverage.runs.size();
        rowPieces(outer, row, width, scratch.outer);
        const std::vector<Piece>* pieces = &scratch.outer;
        if (shape.ring) {
            rowPieces(inner, row, width, scratch.inner);
            addPieces(scratch.outer, scratch.inner, scratch.sum);
            pieces = &scratch.sum;
        }
        for (const Piece& piece : *pieces) {
            const std::uint8_t value = quantised(piece.area, shape.ring);
            if (value == 0)
                continue;
            if (!coverage.runs.empty()) {
                CoverageRun& last = coverage.runs.back();
                if (last.y == row && last.x + last.length == piece.begin && last.coverage == value) {
                    last.length += piece.end - piece.begin;
                    continue;
                }
            }
            coverage.runs.push_back({ piece.begin, row, piece.end - piece.begin, value });
        }
    }
    return coverage;
}

} // namespace platform::qt
