#pragma once

// Plain lane state of the SIMD filter pass: what the adapter (FilterLanes.cpp, built for every
// x86-64) gathers from the voices' filters, and the entry points of the kernels built for wider
// instruction sets. The kernels include this header and nothing else of the program: a header
// with inline code shared by both kinds of unit could leave the linker with a copy that needs
// AVX2. So only plain data and declarations here.
namespace FilterLanesKernel
{
    constexpr int maxLanes = 8;

    // One trapezoidal one-pole stage per lane (the state-variable filter's one-pole mode and the
    // stages of both ladders).
    struct OnePoleLanes
    {
        double state[maxLanes];
        double alpha[maxLanes];
        double gamma[maxLanes];
        double epsilon[maxLanes];
        double a0[maxLanes];
    };

    // A state-variable filter per lane with its tanh drive, or its one-pole mode.
    struct SvfLanes
    {
        float g[maxLanes];
        float k[maxLanes];
        float a1[maxLanes];
        float drive[maxLanes];
        float state1[maxLanes];
        float state2[maxLanes];
        OnePoleLanes onePole;
    };

    struct LadderLanes
    {
        OnePoleLanes stages[4];
        double beta[4][maxLanes];
        double alpha0[maxLanes];
        float compensatedResonance[maxLanes];
        float inputGain[maxLanes];
    };

    struct DiodeLanes
    {
        OnePoleLanes stages[4];
        float sg[4][maxLanes];
        float gamma[maxLanes];
        float resonance[maxLanes];
        float gain[maxLanes];
        double compensation[maxLanes];
    };

    enum class Chain { svf, ladder, diode, passThrough };

    // How every lane of a group is set up; groups are formed from jobs whose shapes are equal.
    // Plain data without initialisers (no implicit code for the kernels to compile): made
    // value-initialised by the adapter.
    struct Shape
    {
        Chain chain;
        int stages;             // low-pass stages that run: svf 1 to 4, ladders 1 or 2
        bool onePole[4];        // svf stages in their one-pole mode
        int svfOutput[4];       // svf stages: 0 low-pass, 1 band-pass, 2 high-pass
        bool loudness;          // svf chain: the steeper slopes' loudness compensation
        bool postGain;          // soft clip after the low-pass
        bool highPassOnePole;   // the high-pass filter (a state-variable one)
        int highPassOutput;
    };

    struct Group
    {
        Shape shape;
        // Per lane: the job's buffers and length. The kernel reads and writes samples [0, length)
        // only and runs a lane on zeros beyond them (a lane without a job has length 0).
        const float* input[maxLanes];
        const float* cutoff[maxLanes];
        const float* postGain[maxLanes];
        float* output[maxLanes];
        int length[maxLanes];
        double sampleRate[maxLanes];
        float resonanceAmount[maxLanes];
        float loudnessPower[maxLanes];

        union   // the chain's stages: a group runs one kind
        {
            SvfLanes svf[4];
            LadderLanes ladder[2];
            DiodeLanes diode[2];
        };
        SvfLanes highPass;

        // Called by the kernel at sample 0 and then at each sample it returns, with the states
        // saved in the lanes above; it gives lanes new frequencies due there (their coefficients
        // reloaded above) and takes back the states of lanes that end there, and returns the
        // next sample at which it must be called. It sets `changed` where it wrote anything above:
        // the kernel then reloads everything, else it goes on with what it holds.
        int (*advance) (Group& group, int position) noexcept;
        void* context;
        bool changed;
    };

    // Runs samples [0, end) of every lane.
    void runSse41 (Group& group, int end) noexcept;
    void runAvx2 (Group& group, int end) noexcept;

    // New cutoffs for state-variable filters (not in their one-pole mode), one per entry: the
    // coefficients Filter's setFreq works out, with the tangent in vector form (entries whose
    // rounding it cannot decide get filterSvfGain). The adapter fills whole vectors. Returns
    // how many entries took filterSvfGain.
    struct SvfCoefficients
    {
        static constexpr int capacity = 5 * maxLanes;
        float cutoff[capacity];
        double svfSampleRate[capacity];
        float q[capacity];
        float g[capacity];
        float k[capacity];
        float a1[capacity];
    };

    long svfCoefficientsSse41 (SvfCoefficients& entries, int count) noexcept;
    long svfCoefficientsAvx2 (SvfCoefficients& entries, int count) noexcept;

    // New tangents for a ladder chain's stage, per lane: the coefficients follow from them in
    // lanes, as FilterLadder::coefficientsFor and feedbackFor and FilterDiodeLadder::
    // coefficientsFor give them. Only the lanes marked `updated` change.
    struct TangentUpdate
    {
        double tangent[maxLanes];
        double compensation[maxLanes];   // the ladder's resonance compensation at its cutoff
        float resonance[maxLanes];       // the ladder's k (the diode ladder's stays in its lanes)
        double updated[maxLanes];        // 1 where the lane takes its new tangent, else 0
    };

    // Each of `count` stages in a row takes the same update.
    void ladderTangentsSse41 (LadderLanes* stages, int count, const TangentUpdate& update) noexcept;
    void ladderTangentsAvx2 (LadderLanes* stages, int count, const TangentUpdate& update) noexcept;
    void diodeTangentsSse41 (DiodeLanes* stages, int count, const TangentUpdate& update) noexcept;
    void diodeTangentsAvx2 (DiodeLanes* stages, int count, const TangentUpdate& update) noexcept;

    // The kernels' tanh on count values (for the proof that it equals the scalar one). Returns
    // how many values its guard handed to the scalar tanh.
    long saturateSse41 (const float* in, float* out, int count) noexcept;
    long saturateAvx2 (const float* in, float* out, int count) noexcept;
}

// The filters' tanh: worked out in double precision and rounded to float once. Built for the
// baseline processor (Filter.cpp); the kernels hand it the values whose rounding their own exp
// cannot decide.
float filterSaturate (float v) noexcept;

// The state-variable filter's integrator gain tan(pi cutoff / rate), rounded to float; built for
// the baseline processor (Filter.cpp), as above.
float filterSvfGain (float cutoff, double svfSampleRate) noexcept;
