// The steps of the methods after the first five, each written out over plain
// vectors as adamopt_bench.cpp's are (reset(n) zeroes the state, step(t, g,
// x) moves x), at PyTorch's defaults, for the floor their silent Solve is
// measured against.
#ifndef ADAMOPT_BENCH_LATER_STEPS_H
#define ADAMOPT_BENCH_LATER_STEPS_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace later {

inline double single(double x)
{
    return static_cast<double>(static_cast<float>(x));
}

struct AdamW {
    const double alpha = 0.001, beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8, lambda = 0.01;
    std::vector<double> m, v;
    void reset(std::size_t n)
    {
        m.assign(n, 0.0);
        v.assign(n, 0.0);
    }
    void step(int iter, const std::vector<double>& g, std::vector<double>& x)
    {
        const auto t = static_cast<double>(iter);
        const double size = alpha / (1.0 - std::pow(beta1, t));
        const double root = std::sqrt(1.0 - std::pow(beta2, t));
        for (std::size_t i = 0; i < x.size(); i++) {
            m[i] = (beta1 * m[i]) + ((1.0 - beta1) * g[i]);
            v[i] = (beta2 * v[i]) + (((1.0 - beta2) * g[i]) * g[i]);
            x[i] = (x[i] * (1.0 - (alpha * lambda))) - ((size * m[i]) / ((std::sqrt(v[i]) / root) + epsilon));
        }
    }
};

struct Adamax {
    const double alpha = 0.002, beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    std::vector<double> m, u;
    void reset(std::size_t n)
    {
        m.assign(n, 0.0);
        u.assign(n, 0.0);
    }
    void step(int iter, const std::vector<double>& g, std::vector<double>& x)
    {
        const double size = alpha / (1.0 - std::pow(beta1, static_cast<double>(iter)));
        for (std::size_t i = 0; i < x.size(); i++) {
            m[i] = (beta1 * m[i]) + ((1.0 - beta1) * g[i]);
            u[i] = std::fmax(beta2 * u[i], std::fabs(g[i]) + epsilon);
            x[i] = x[i] - ((size * m[i]) / u[i]);
        }
    }
};

struct RAdam {
    const double alpha = 0.001, beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    std::vector<double> m, v;
    void reset(std::size_t n)
    {
        m.assign(n, 0.0);
        v.assign(n, 0.0);
    }
    void step(int iter, const std::vector<double>& g, std::vector<double>& x)
    {
        const auto t = static_cast<double>(iter);
        const double first = 1.0 - std::pow(beta1, t);
        const double second = 1.0 - std::pow(beta2, t);
        const double inf = (2.0 / (1.0 - beta2)) - 1.0;
        const double rho = inf - (((2.0 * t) * std::pow(beta2, t)) / second);
        const double r =
            rho > 5.0 ? std::sqrt((((rho - 4.0) * (rho - 2.0)) * inf) / (((inf - 4.0) * (inf - 2.0)) * rho))
                      : 0.0;
        for (std::size_t i = 0; i < x.size(); i++) {
            m[i] = (beta1 * m[i]) + ((1.0 - beta1) * g[i]);
            v[i] = (beta2 * v[i]) + (((1.0 - beta2) * g[i]) * g[i]);
            const double mhat = m[i] / first;
            x[i] =
                x[i] - (rho > 5.0
                            ? ((mhat * alpha) * ((1.0 / (std::sqrt(v[i]) + epsilon)) * std::sqrt(second))) * r
                            : mhat * alpha);
        }
    }
};

struct NAdam {
    const double alpha = 0.002, beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8, psi = 0.004;
    std::vector<double> m, v;
    double product = 1.0;
    void reset(std::size_t n)
    {
        m.assign(n, 0.0);
        v.assign(n, 0.0);
        product = 1.0;
    }
    void step(int iter, const std::vector<double>& g, std::vector<double>& x)
    {
        const auto t = static_cast<double>(iter);
        const double second = 1.0 - std::pow(beta2, t);
        const double mu = beta1 * (1.0 - (0.5 * std::pow(0.96, t * psi)));
        const double next = beta1 * (1.0 - (0.5 * std::pow(0.96, (t + 1.0) * psi)));
        product = single(product * single(mu));
        const double productNext = single(single(product * single(mu)) * single(next));
        const double a = (-alpha * (1.0 - mu)) / (1.0 - product);
        const double b = (-alpha * next) / (1.0 - productNext);
        for (std::size_t i = 0; i < x.size(); i++) {
            m[i] = (beta1 * m[i]) + ((1.0 - beta1) * g[i]);
            v[i] = (beta2 * v[i]) + (((1.0 - beta2) * g[i]) * g[i]);
            const double d = std::sqrt(v[i] / second) + epsilon;
            x[i] = (x[i] + ((a * g[i]) / d)) + ((b * m[i]) / d);
        }
    }
};

struct Adadelta {
    const double alpha = 1.0, rho = 0.9, epsilon = 1e-6;
    std::vector<double> s, a;
    void reset(std::size_t n)
    {
        s.assign(n, 0.0);
        a.assign(n, 0.0);
    }
    void step(int /*iter*/, const std::vector<double>& g, std::vector<double>& x)
    {
        for (std::size_t i = 0; i < x.size(); i++) {
            s[i] = (rho * s[i]) + (((1.0 - rho) * g[i]) * g[i]);
            const double delta = (std::sqrt(a[i] + epsilon) / std::sqrt(s[i] + epsilon)) * g[i];
            a[i] = (rho * a[i]) + (((1.0 - rho) * delta) * delta);
            x[i] = x[i] - (alpha * delta);
        }
    }
};

struct Rprop {
    const double alpha = 0.01, minus = 0.5, plus = 1.2, low = 1e-6, high = 50.0;
    std::vector<double> delta, previous;
    void reset(std::size_t n)
    {
        delta.assign(n, alpha);
        previous.assign(n, 0.0);
    }
    void step(int /*iter*/, const std::vector<double>& g, std::vector<double>& x)
    {
        for (std::size_t i = 0; i < x.size(); i++) {
            const double product = g[i] * previous[i];
            const double eta = product > 0.0 ? plus : product < 0.0 ? minus : 1.0;
            delta[i] = std::min(std::max(delta[i] * eta, low), high);
            previous[i] = product < 0.0 ? 0.0 : g[i];
            const double sign = previous[i] > 0.0 ? 1.0 : previous[i] < 0.0 ? -1.0 : 0.0;
            x[i] = x[i] - (sign * delta[i]);
        }
    }
};

struct ASGD {
    const double alpha = 0.01, lambda = 0.0001, power = 0.75, t0 = 1e6;
    std::vector<double> ax;
    double eta = 0.0;
    double mu = 1.0;
    void reset(std::size_t n)
    {
        ax.assign(n, 0.0);
        eta = single(alpha);
        mu = 1.0;
    }
    void step(int iter, const std::vector<double>& g, std::vector<double>& x)
    {
        const double factor = 1.0 - (lambda * eta);
        for (std::size_t i = 0; i < x.size(); i++) {
            x[i] = (x[i] * factor) - (eta * g[i]);
            ax[i] = mu != 1.0 ? ax[i] + ((x[i] - ax[i]) * mu) : x[i];
        }
        const auto t = static_cast<double>(iter);
        eta = single(alpha / std::pow(1.0 + ((lambda * alpha) * t), power));
        mu = single(1.0 / std::max(1.0, t - t0));
    }
};

// Lion, lion-pytorch's defaults.
struct Lion {
    const double alpha = 0.0001, beta1 = 0.9, beta2 = 0.99, lambda = 0.0;
    std::vector<double> m;
    void reset(std::size_t n) { m.assign(n, 0.0); }
    void step(int /*iter*/, const std::vector<double>& g, std::vector<double>& x)
    {
        const double factor = 1.0 - (alpha * lambda);
        for (std::size_t i = 0; i < x.size(); i++) {
            const double c = (beta1 * m[i]) + ((1.0 - beta1) * g[i]);
            const double sign = c > 0.0 ? 1.0 : c < 0.0 ? -1.0 : 0.0;
            m[i] = (beta2 * m[i]) + ((1.0 - beta2) * g[i]);
            x[i] = (x[i] * factor) - (alpha * sign);
        }
    }
};

// ADOPT, the reference's defaults and clipping.
struct ADOPT {
    const double alpha = 0.001, beta1 = 0.9, beta2 = 0.9999, epsilon = 1e-6;
    std::vector<double> m, v;
    void reset(std::size_t n)
    {
        m.assign(n, 0.0);
        v.assign(n, 0.0);
    }
    void step(int iter, const std::vector<double>& g, std::vector<double>& x)
    {
        if (iter == 1) {
            for (std::size_t i = 0; i < x.size(); i++) {
                v[i] = v[i] + (g[i] * g[i]);
            }
            return;
        }
        const double clip = std::pow(static_cast<double>(iter - 1), 0.25);
        for (std::size_t i = 0; i < x.size(); i++) {
            const double root = std::sqrt(v[i]);
            const double denom = std::isnan(root) ? root : std::max(root, epsilon);
            double n = g[i] / denom;
            n = n < -clip ? -clip : n > clip ? clip : n;
            m[i] = m[i] + ((1.0 - beta1) * (n - m[i]));
            v[i] = (beta2 * v[i]) + (((1.0 - beta2) * g[i]) * g[i]);
            x[i] = x[i] - (alpha * m[i]);
        }
    }
};

// Schedule-Free AdamW (sgd false: Schedule-Free SGD), the reference's
// defaults: its gradient is taken at y (gradientPoint), the point is x.
template <bool adamw>
struct ScheduleFree {
    const double alpha = adamw ? 0.0025 : 1.0, beta = 0.9, beta2 = 0.999, epsilon = 1e-8;
    std::vector<double> z, y, v;
    double lrMax = -1.0, weightSum = 0.0;
    bool started = false;
    void reset(std::size_t n)
    {
        v.assign(n, 0.0);
        lrMax = -1.0;
        weightSum = 0.0;
        started = false;
    }
    const std::vector<double>& gradientPoint(const std::vector<double>& x) const { return started ? y : x; }
    void step(int iter, const std::vector<double>& g, std::vector<double>& x)
    {
        if (!started) {
            z = x;
            y = x;
            started = true;
        }
        const auto t = static_cast<double>(iter);
        const double lr = alpha * 1.0;
        lrMax = lrMax > lr ? lrMax : lr;
        const double weight = std::pow(t, 0.0) * std::pow(lrMax, 2.0);
        weightSum = weightSum + weight;
        const double c = weight / weightSum;
        const double correction = 1.0 - std::pow(beta2, t);
        for (std::size_t i = 0; i < x.size(); i++) {
            if (adamw) {
                v[i] = (v[i] * beta2) + (((1.0 - beta2) * g[i]) * g[i]);
                z[i] = z[i] - (-(((-lr) * g[i]) / (std::sqrt(v[i] / correction) + epsilon)));
            } else {
                z[i] = z[i] - (lr * g[i]);
            }
            x[i] = (x[i] * (1.0 - c)) + (c * z[i]);
            y[i] = (x[i] * beta) + ((1.0 - beta) * z[i]);
        }
    }
};

// torch's L-BFGS at its defaults (lr 1, max_iter 20, max_eval 25,
// tolerance_grad 1e-7, tolerance_change 1e-9, history_size 100), without a
// line search: step(g, x, value, gradient) from the gradient g at x, value
// and gradient the problem's.
struct LBFGS {
    std::vector<double> d, previous;
    std::vector<std::vector<double>> ys, ss;
    std::vector<double> ro, al;
    double t = 0.0, h = 1.0;
    int total = 0;
    void reset(std::size_t n)
    {
        d.assign(n, 0.0);
        ys.clear();
        ss.clear();
        ro.clear();
        total = 0;
        h = 1.0;
    }
    static double dot(const std::vector<double>& a, const std::vector<double>& b)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < a.size(); i++) {
            sum = sum + (a[i] * b[i]);
        }
        return sum;
    }
    static double largest(const std::vector<double>& a)
    {
        double l = 0.0;
        for (const double ai : a) {
            l = std::max(l, std::fabs(ai));
        }
        return l;
    }
    void direction(const std::vector<double>& g)
    {
        const std::size_t n = g.size();
        if (total == 1) {
            for (std::size_t i = 0; i < n; i++) {
                d[i] = -g[i];
            }
            return;
        }
        std::vector<double> y(n), s(n);
        for (std::size_t i = 0; i < n; i++) {
            y[i] = g[i] - previous[i];
            s[i] = d[i] * t;
        }
        const double ys1 = dot(y, s);
        if (ys1 > 1e-10) {
            if (ys.size() == 100) {
                ys.erase(ys.begin());
                ss.erase(ss.begin());
                ro.erase(ro.begin());
            }
            ys.push_back(y);
            ss.push_back(s);
            ro.push_back(1.0 / ys1);
            h = ys1 / dot(y, y);
        }
        al.resize(ys.size());
        for (std::size_t i = 0; i < n; i++) {
            d[i] = -g[i];
        }
        for (std::size_t k = ys.size(); k-- > 0;) {
            al[k] = dot(ss[k], d) * ro[k];
            for (std::size_t i = 0; i < n; i++) {
                d[i] = d[i] + ((-al[k]) * ys[k][i]);
            }
        }
        for (std::size_t i = 0; i < n; i++) {
            d[i] = d[i] * h;
        }
        for (std::size_t k = 0; k < ys.size(); k++) {
            const double b = dot(ys[k], d) * ro[k];
            for (std::size_t i = 0; i < n; i++) {
                d[i] = d[i] + ((al[k] - b) * ss[k][i]);
            }
        }
    }
    template <class Value, class Gradient>
    void step(const std::vector<double>& g0, std::vector<double>& x, Value value, Gradient gradient)
    {
        double loss = value(x);
        std::vector<double> g = g0;
        if (largest(g) <= 1e-7) {
            return;
        }
        int evaluations = 1;
        for (int inner = 1; inner <= 20; inner++) {
            total++;
            direction(g);
            previous = g;
            const double before = loss;
            if (total == 1) {
                double sum = 0.0;
                for (const double gi : g) {
                    sum = sum + std::fabs(gi);
                }
                t = std::min(1.0, 1.0 / sum) * 1.0;
            } else {
                t = 1.0;
            }
            if (dot(g, d) > -1e-9) {
                break;
            }
            for (std::size_t i = 0; i < x.size(); i++) {
                x[i] = x[i] + (t * d[i]);
            }
            if (inner == 20) {
                break;
            }
            loss = value(x);
            gradient(x, g);
            evaluations++;
            double moved = 0.0;
            for (const double di : d) {
                moved = std::max(moved, std::fabs(di * t));
            }
            if (evaluations >= 25 || largest(g) <= 1e-7 || moved <= 1e-9 || std::fabs(loss - before) < 1e-9) {
                break;
            }
        }
    }
};

} // namespace later

#endif
