// The window's layout pass: a small solver for equality constraints with priorities.
//
// Each view placed by constraints has four unknowns (left, top, width, height) in one top-down space
// shared by the whole tree. Constraints are added in priority order (required first, then lower ones;
// equal priorities in the order they were activated) to an incrementally reduced linear system: one
// that contradicts what is already there is left unsatisfied, as the platform leaves a lower priority
// unmet. Finally every unknown still free keeps its current value. Inequalities are added as
// equalities only when the solution breaks them. The forms used here (anchors equal with a constant,
// dimensions equal to constants, centring, edge pins) need nothing more; a full Cassowary solver was
// more than the system asks for, and Debian packages none for C++.

#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace platform {

namespace {

    constexpr double epsilon = 1e-9;

    struct Linear {
        std::vector<double> coefficients;
        double constant = 0; // value = Σ c·x + constant
    };

    struct Row {
        std::size_t pivot;
        std::vector<double> coefficients; // Σ c·x = rhs, pivot coefficient 1
        double rhs;
    };

    class System {
    public:
        explicit System(std::size_t count)
            : m_count(count)
        {
        }

        // Adds Σ c·x = rhs; answers false when it contradicts what is there.
        bool add(std::vector<double> coefficients, double rhs)
        {
            for (auto& row : m_rows) {
                double factor = coefficients[row.pivot];
                if (std::fabs(factor) < epsilon)
                    continue;
                for (std::size_t i = 0; i < m_count; ++i)
                    coefficients[i] -= factor * row.coefficients[i];
                rhs -= factor * row.rhs;
            }
            std::size_t pivot = m_count;
            double largest = epsilon;
            for (std::size_t i = 0; i < m_count; ++i)
                if (std::fabs(coefficients[i]) > largest) {
                    largest = std::fabs(coefficients[i]);
                    pivot = i;
                }
            if (pivot == m_count)
                return std::fabs(rhs) < 1e-6; // redundant when it already holds
            double scale = coefficients[pivot];
            for (auto& c : coefficients)
                c /= scale;
            rhs /= scale;
            for (auto& row : m_rows) {
                double factor = row.coefficients[pivot];
                if (std::fabs(factor) < epsilon)
                    continue;
                for (std::size_t i = 0; i < m_count; ++i)
                    row.coefficients[i] -= factor * coefficients[i];
                row.rhs -= factor * rhs;
            }
            m_rows.push_back({ pivot, std::move(coefficients), rhs });
            return true;
        }

        // Values of a fully determined system (free unknowns read as 0).
        std::vector<double> solution() const
        {
            std::vector<double> values(m_count, 0);
            for (auto& row : m_rows)
                values[row.pivot] = row.rhs;
            return values;
        }

    private:
        std::size_t m_count;
        std::vector<Row> m_rows;
    };

    struct Frame {
        double left, top, width, height;
    };

    class Solver {
    public:
        explicit Solver(View& root)
            : m_root(root)
        {
        }

        void run()
        {
            std::vector<std::shared_ptr<View>> views;
            collect(std::static_pointer_cast<View>(m_root.shared_from_this()), views);
            std::vector<std::shared_ptr<LayoutConstraint>> constraints;
            for (auto& view : views)
                for (auto& constraint : view->constraints())
                    constraints.push_back(constraint);
            if (constraints.empty())
                return;

            for (auto& view : views) {
                m_current[view.get()] = globalFrame(*view);
                if (view.get() != &m_root && !view->translatesAutoresizingMaskIntoConstraints()) {
                    auto base = m_index.size() * 4;
                    m_index[view.get()] = base;
                }
            }
            if (m_index.empty())
                return;
            std::stable_sort(
                constraints.begin(), constraints.end(), [](auto& a, auto& b) { return a->priority() > b->priority(); });

            std::vector<const LayoutConstraint*> promoted;
            std::vector<double> values;
            for (int round = 0; round < 3; ++round) {
                values = solve(constraints, promoted);
                bool changed = false;
                for (auto& constraint : constraints) {
                    if (constraint->relation() == LayoutRelation::equal
                        || std::find(promoted.begin(), promoted.end(), constraint.get()) != promoted.end())
                        continue;
                    double difference = evaluate(*constraint, values);
                    bool broken = constraint->relation() == LayoutRelation::lessThanOrEqual ? difference > 1e-6
                                                                                            : difference < -1e-6;
                    if (broken) {
                        promoted.push_back(constraint.get());
                        changed = true;
                    }
                }
                if (!changed)
                    break;
            }
            apply(views, values);
        }

    private:
        void collect(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out)
        {
            out.push_back(view);
            for (auto& subview : view->subviews())
                collect(subview, out);
        }

        // The frame in the root's space, top down (top is the negated maximum y of a y-up root).
        Frame globalFrame(const View& view) const
        {
            auto parent = view.superview();
            Rect rect = &view == &m_root || !parent ? view.frame() : parent->convertRectToView(view.frame(), &m_root);
            if (&view == &m_root)
                rect = m_root.bounds();
            double top = m_root.isFlipped() ? rect.minY() : -rect.maxY();
            return { rect.minX(), top, rect.width(), rect.height() };
        }

        Linear expression(const View* view, LayoutAttribute attribute) const
        {
            Linear linear { std::vector<double>(m_index.size() * 4, 0), 0 };
            if (!view)
                return linear;
            auto variable = m_index.find(view);
            auto add = [&](int slot, double factor) {
                if (variable != m_index.end()) {
                    linear.coefficients[variable->second + std::size_t(slot)] += factor;
                } else {
                    auto& frame = m_current.at(view);
                    double values[] = { frame.left, frame.top, frame.width, frame.height };
                    linear.constant += factor * values[slot];
                }
            };
            switch (attribute) {
            case LayoutAttribute::left:
            case LayoutAttribute::leading:
                add(0, 1);
                break;
            case LayoutAttribute::right:
            case LayoutAttribute::trailing:
                add(0, 1);
                add(2, 1);
                break;
            case LayoutAttribute::centerX:
                add(0, 1);
                add(2, 0.5);
                break;
            case LayoutAttribute::width:
                add(2, 1);
                break;
            case LayoutAttribute::top:
                add(1, 1);
                break;
            case LayoutAttribute::bottom:
                add(1, 1);
                add(3, 1);
                break;
            case LayoutAttribute::centerY:
                add(1, 1);
                add(3, 0.5);
                break;
            case LayoutAttribute::height:
                add(3, 1);
                break;
            case LayoutAttribute::notAnAttribute:
                break;
            }
            return linear;
        }

        bool known(const LayoutConstraint& constraint) const
        {
            auto first = constraint.firstItem();
            auto second = constraint.secondItem();
            return first && m_current.count(first.get()) && (!second || m_current.count(second.get()));
        }

        // first − multiplier·second − constant, as coefficients and a right-hand side.
        std::pair<std::vector<double>, double> equation(const LayoutConstraint& constraint) const
        {
            auto first = expression(constraint.firstItem().get(), constraint.firstAttribute());
            auto second = expression(constraint.secondItem().get(), constraint.secondAttribute());
            std::vector<double> coefficients(first.coefficients.size());
            for (std::size_t i = 0; i < coefficients.size(); ++i)
                coefficients[i] = first.coefficients[i] - constraint.multiplier() * second.coefficients[i];
            double rhs = constraint.constant() + constraint.multiplier() * second.constant - first.constant;
            return { coefficients, rhs };
        }

        double evaluate(const LayoutConstraint& constraint, const std::vector<double>& values) const
        {
            if (!known(constraint))
                return 0;
            auto [coefficients, rhs] = equation(constraint);
            double sum = 0;
            for (std::size_t i = 0; i < coefficients.size(); ++i)
                sum += coefficients[i] * values[i];
            return sum - rhs;
        }

        std::vector<double> solve(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints,
            const std::vector<const LayoutConstraint*>& promoted)
        {
            System system(m_index.size() * 4);
            for (auto& constraint : constraints) {
                bool isEquality = constraint->relation() == LayoutRelation::equal
                    || std::find(promoted.begin(), promoted.end(), constraint.get()) != promoted.end();
                if (!isEquality || !known(*constraint))
                    continue;
                auto [coefficients, rhs] = equation(*constraint);
                system.add(std::move(coefficients), rhs);
            }
            // Whatever the constraints leave free keeps its value: sizes first, then positions.
            for (int slot : { 2, 3, 0, 1 })
                for (auto& [view, base] : m_index) {
                    std::vector<double> coefficients(m_index.size() * 4, 0);
                    coefficients[base + std::size_t(slot)] = 1;
                    auto& frame = m_current.at(view);
                    double values[] = { frame.left, frame.top, frame.width, frame.height };
                    system.add(std::move(coefficients), values[slot]);
                }
            return system.solution();
        }

        void apply(const std::vector<std::shared_ptr<View>>& views, const std::vector<double>& values)
        {
            // Top down, so each superview has its new frame before its subviews are converted into it.
            for (auto& view : views) {
                auto variable = m_index.find(view.get());
                if (variable == m_index.end())
                    continue;
                auto base = variable->second;
                double left = values[base], top = values[base + 1];
                double width = std::max(0.0, values[base + 2]), height = std::max(0.0, values[base + 3]);
                Rect inRoot
                    = m_root.isFlipped() ? Rect(left, top, width, height) : Rect(left, -top - height, width, height);
                auto parent = view->superview();
                if (!parent)
                    continue;
                Rect frame = parent.get() == &m_root ? inRoot : parent->convertRectFromView(inRoot, &m_root);
                if (parent.get() == &m_root) {
                    // The root's bounds space is its own coordinate system.
                    frame = inRoot;
                }
                auto old = view->frame();
                if (std::fabs(old.origin.x - frame.origin.x) > 1e-9 || std::fabs(old.origin.y - frame.origin.y) > 1e-9
                    || std::fabs(old.size.width - frame.size.width) > 1e-9
                    || std::fabs(old.size.height - frame.size.height) > 1e-9)
                    view->setFrame(frame);
            }
        }

        View& m_root;
        std::map<const View*, Frame> m_current;
        std::map<const View*, std::size_t> m_index;
    };

    void runLayoutHooks(View& view)
    {
        if (view.needsLayout()) {
            view.setNeedsLayout(false);
            view.layout();
        }
        for (auto& subview : std::vector(view.subviews()))
            runLayoutHooks(*subview);
    }

} // namespace

void Window::layoutTree(View& root)
{
    Solver(root).run();
    runLayoutHooks(root);
}

} // namespace platform
