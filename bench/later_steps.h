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

} // namespace later

#endif
