// Correction of the receiver's samples before the spectrum engine: the DC
// offset and the I/Q gain imbalance removed, and the spectrum moved back by
// the tuning offset.
//
// The receiver is tuned half an FFT bin above the step's centre (see
// CSdrPlanning::DcOffsetHz), so that the zero frequency, where the DC offset
// is taken out, lies between two bins and never on a measured frequency; the
// samples are then turned by the offset at which the receiver really is tuned
// (that half bin as closely as its tuning grid allows), which puts every bin
// back on the grid. A carrier at the job's centre is measured like any other.
//
// Both estimates run over the whole stream since the last retune: the
// spread of the noise from chunk to chunk does not reach them. The gain is a
// running mean, then an exponential one of kTimeConstantS. DC is the mean of
// I and of Q; in a single tuning it is taken from blocks of kDcBlockS, each
// weighted with a seven-term Blackman-Harris window (linear between
// kDcKnots knots, which the samples' sums weight exactly), a new one every
// kDcOverlap-th of a block (a carrier that turns by a whole number of turns
// from one block to the next would pass in full, and within the window's
// main lobe of 7 / kDcBlockS the block holds it), then an exponential mean of
// kDcTimeConstantS over the blocks. A plain or exponential mean keeps some
// 1 / (2 pi f T) of a carrier f off the tuned frequency: a strong one far off
// stood as a spur there, over the floor where its own skirt is none (on a
// bin of the Hamming window). The window leaves of a carrier beyond some
// 20 Hz less than -125 dB; the long mean leaves of one 1 Hz off some 2 %
// once it has run for its time constant (before, the mean of the blocks so
// far, some 1 / (pi f t) after t seconds).
//
// No estimate is applied before it has settled, and the samples go in as
// they are until then (the spectrum shows the receiver's own DC and image,
// not one the correction made): the DC of a single tuning once its first
// block is in, a swept step's from its second visit on (its DC from its
// earlier visits); the gain only where the imbalance stands kGainSignificance
// standard errors (from the spread of its runs, or of a step's dwells;
// widened for few of them) clear of none: correcting it then takes away more
// of the image than the error adds. A gain merely known closely is not
// applied: a strong carrier drags the estimate of a balanced receiver (by
// some 1e-5 at a few dozen bins), and the correction made an image of it
// 10 to 30 dB over what the receiver's samples hold there.
//
// In a sweep of several steps one dwell is too short to tell a carrier a few
// hertz off the tuned frequency from DC: it turns by a fraction of a turn
// there, and its mean over the dwell would be taken out with the offset. A
// receiver's DC offset at one tuning stays from sweep to sweep, such a
// carrier does not (it turns on between two visits of its step). So each step
// keeps its DC across sweeps, from the means of its last kSweepDcDwells
// dwells, which a dwell's own samples do not move; a step's first dwell is
// corrected with no DC (its running mean is kept as the estimate). The dwell
// means are weighted with a Dolph-Chebyshev window over their count n: a
// carrier that turns by t turns between visits (t taken to the nearest whole
// turn) is left in the DC by at most kDcSidelobe of its dwell mean once t is
// above about 1.6 / n, where an equal or exponential weighting leaves about
// 1 / (2 pi n t) (one that turns 0.05 of a turn per sweep reads within 0.5 dB
// after some 25 sweeps instead of 56). That still needs the visits to come
// at a steady pace: at the uneven pace of a busy machine the carrier's dwell
// means do not cancel, and one that turns by nearly a whole turn is left in
// the DC for a hundred visits. But a lone carrier's dwell means lie on a
// circle around the DC, whatever phases the visits meet it at: once the
// step's recent means lie on one (within kCircleResidual of its radius, its
// centre known within kCircleError), around it (an arc of a tenth of a turn
// or more) and moved from visit to visit (not the DC's own place before the
// carrier came up and two means after), its centre is the step's DC, from
// the sixth visit on at most paces. Otherwise (no carrier, several, a weak
// one in noise) the weighted mean holds. No estimate from a step's own
// visits tells a carrier that comes back at the same phase at every visit
// (within about kCircleStep / 2 pi of a turn) from DC: it is taken out with
// it. A dwell's mean is taken
// with a triangular window over its block (a plain mean when the block is
// unknown): a strong carrier elsewhere in the band fills a plain mean over a
// dwell of a few milliseconds with what is left of its last part turn, which
// then stood as a spur at the tuned frequency; the window leaves of a carrier
// that turns k times in the block about (2 / pi k)^2 of its amplitude. Where
// the dwell lost samples (Break), every carrier's phase jumps at the gap and a
// window laid over it no longer holds them off: the dwell's sums are kept per
// part of kDwellKnots of it, counted from the stretch's first sample, and the
// mean is taken from its longest unbroken stretch alone, the triangle laid
// exactly over that stretch's first whole even number of parts. A stretch
// shorter than kDwellStretch of the block leaves more than four times as
// much of a carrier: such a dwell is left out of its step's DC, unless the
// step has had none longer (then its DC comes from such dwells until one is).
//
// The gain is kept per step the same way, over kSweepGainDwells: one dwell
// of some 10^4 samples of noise gives it within about 1 % (an image near -46
// dBc), the mean of a hundred within a tenth of that. A step's later dwells
// are corrected with the gain of its earlier ones from their first sample on.
// A dwell's gain is taken over the dwell less a sixteenth of it (at most
// kGainRun), a stretch moved within the dwell from visit to visit by the
// golden ratio's multiples of what is left out: a strong carrier's drag on it
// (what its turns leave at the stretch's ends) then turns from visit to
// visit, even where the carrier meets every visit at the same phase, so the
// visits' mean leaves it and their spread shows it.
//
// Taking a DC d out of a spectrum's samples changes what they hold at the
// tuned frequency from their own mean m there to m - d: a d that holds
// what the samples no longer do (a carrier near the tuned frequency that has
// gone or moved on, whose share the long means keep for seconds) would put it
// into the spectrum where the samples hold only noise. So every block of the
// spectrum engine (kept apart by the FFT size) is corrected with the
// estimate only where |m - d| <= |m| within kDcRiseDb, m its first piece's
// triangle-weighted mean (which holds a carrier that turns k times in it to
// (2 / pi k)^2, far under what the spectrum's window leaves of it at the
// tuned frequency); otherwise the block goes in with no DC taken out, as the
// samples hold it. An estimate that no block would take for kDcBlockS of a
// single tuning, or in two dwells of a swept step in a row, while those
// blocks' (dwells') means stayed together (within kDcTogether of their way
// from it), holds what the samples no longer do: it starts again from the
// samples since (a swept step from those two dwells). A carrier that turns
// near the tuned frequency moves the means apart and keeps the estimate,
// which leaves it once it has seen it turn. The receiver's own DC, which
// every block holds, is taken out.
//
// From one block a carrier that is there and turns against the receiver's
// DC (about as strong) looks like such an estimate: the block holds less
// than the carrier alone, and holding it back read the carrier up to 8 dB
// low. So a single tuning remembers its blocks' ways m - d over kDcTurnS: a
// carrier that is there turns them around the DC and keeps their length;
// one that has gone leaves them short (kDcKeeps of their rms) and all
// pointing one way. A block whose way is as long as those before, which
// turned (their mean less than kDcTurning of their mean length), is
// corrected with the estimate whatever it holds itself.
//
// A swept step tells the two apart by its carrier's circle, once its dwells
// show it. Where lost samples break every dwell of a step into stretches too
// short for its DC, its DC stays what it learnt before and no circle comes:
// a carrier there turning against the receiver's DC in a visit read up to 4
// dB low from the blocks held back. So the step keeps the means of its last
// kCircleDwells dwells left out of its DC (which did not move it): where
// they lie around the DC, each at least kDcKeeps of their rms from it and
// not all one way (their mean way within kDcTurning of their mean length),
// a carrier is there, and a block of its next dwell as far from the DC is
// corrected. Those dwells also count for the two held in a row that start
// the step's DC again.
//
// A single tuning keeps its estimates across new streams: the tuning is the
// same, so are its offset and imbalance. Which estimates belong to which
// measurement is the caller's business: Configure forgets them all.
//
// The gain is the ratio of the standard deviations of I and Q, which a
// circular signal (noise, a complex tone) makes equal, taken from their
// sample-to-sample differences: a carrier a few hertz off the tuned
// frequency is, over a chunk, an almost fixed vector
// that would load I or Q alone, and the difference suppresses it (by 80 dB at
// 3 Hz in 244 kHz) while noise and carriers away from DC stay. A single
// tuning's runs are of random length around kGainRun, so that a carrier's
// drag on them (which runs of one length would meet at the same phase, run
// after run) shows in their spread. Runs whose differences are plainly not
// circular (I and Q
// correlated, or a ratio beyond the bound) leave the gain as it was, and the
// gain never goes beyond kGainBoundDb either way: a receiver's imbalance is a
// fraction of a dB. Nor does a run whose ratio lies kGainOutlier spreads off
// those of the runs before it (a signal that changed within the run), nor
// one whose differences are kGainLevelStep times as strong or as weak as
// those of the run before: a carrier that came up or went within it made a
// step there, whose one difference (a direction of its own) outweighs the
// noise of whole seconds, and the gain taken from it put the carrier's
// image into the spectra 2 to 20 dB over what the samples held.
#pragma once

#include <cstdint>
#include <memory>

namespace SdrCorrectionKernel
{
// Sums of one chunk, in double: of I and Q, and of the products of their
// differences from the sample before (dI = I[n] - I[n-1], the first against
// fPrevI, fPrevQ). The wide kernels add in single precision over 2048
// samples at a time and in double beyond.
struct StructSums
{
  double dI = 0.0, dQ = 0.0, dDII = 0.0, dDQQ = 0.0, dDIQ = 0.0;
  // Of n I[n] and n Q[n], n counted from the chunk's first sample.
  double dNI = 0.0, dNQ = 0.0;
};
// Plain references and the AVX2 + FMA and AVX-512 versions (x86 only),
// chosen at run time. The samples are floats, or the packet ring's 16-bit
// integers, which give the same sums as their float values.
// bIndexed false: dNI and dNQ are left alone.
void SumsScalar(const float *pfIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums,
                bool bIndexed = true);
void SumsScalar(const int16_t *psIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums,
                bool bIndexed = true);
// The plain sums of samples n .. uiCount - 1 (n >= 1) added to sSums, the
// indices counted from the chunk's first sample: the wide kernels' tails.
void AddTailSums(const float *pfIq, uint32_t n, uint32_t uiCount, StructSums &sSums, bool bIndexed);
void AddTailSums(const int16_t *psIq, uint32_t n, uint32_t uiCount, StructSums &sSums, bool bIndexed);
// I = I - fDcI, Q = (Q - fDcQ) x fGain, then (I + jQ) x the phasor of
// sample n: pfTurn[n] (interleaved cos, sin) x (fC + j fS), the phase the
// block starts at. The phasor is made in the registers: a table of the
// block's phasors would be written and read again for every block.
void ApplyScalar(float *pfIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn, float fC,
                 float fS);
// The same from 16-bit samples into pfOut, each corrected sample then
// weighted by the window pair pfWindow[2n], pfWindow[2n + 1] (null: none):
// conversion, correction and window in one pass.
void ApplyIntoScalar(const int16_t *psIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn,
                     float fC, float fS, const float *pfWindow, float *pfOut);
#if defined(__GNUC__) && defined(__x86_64__)
void SumsAvx2(const float *pfIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed = true);
void SumsAvx2(const int16_t *psIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums,
              bool bIndexed = true);
void ApplyAvx2(float *pfIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn, float fC,
               float fS);
void ApplyIntoAvx2(const int16_t *psIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn,
                   float fC, float fS, const float *pfWindow, float *pfOut);
void SumsAvx512(const float *pfIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums,
                bool bIndexed = true);
void SumsAvx512(const int16_t *psIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums,
                bool bIndexed = true);
void ApplyIntoAvx512(const int16_t *psIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn,
                     float fC, float fS, const float *pfWindow, float *pfOut);
#endif
// True when this processor runs the AVX2 (with FMA) or the AVX-512 (F, BW,
// DQ, VL) kernels (tests compare each with the plain ones).
bool HasAvx2();
bool HasAvx512();
} // namespace SdrCorrectionKernel

// Where Correct_Into puts the corrected samples: the spectrum engine's block.
class ISdrSampleSink
{
public:
  // Where the next samples go, at most how many (uiRoom > 0), and the window
  // pairs they are weighted with (null: none); null when nothing is taken.
  virtual float *Sink_Room(uint32_t &uiRoom, const float *&pfWindow) = 0;
  // uiCount samples were written at Sink_Room.
  virtual void Sink_Filled(uint32_t uiCount) = 0;

protected:
  ~ISdrSampleSink() = default;
};

class CSdrCorrection
{
public:
  static constexpr double kTimeConstantS = 1.0;
  static constexpr double kDcTimeConstantS = 8.0;  // a single tuning's DC, over its blocks
  static constexpr double kDcBlockS = 0.4;         // a block of a single tuning's DC
  static constexpr double kDcRiseDb = 1.0;         // taking out the DC adds at the tuned frequency, at most
  static constexpr double kDcTogether = 0.1;       // held means this close (of their way from the DC): it starts again
  static constexpr double kDcTurnS = 1.0;          // a single tuning's blocks' way from the DC, remembered this long
  static constexpr double kDcTurning = 0.7;        // their mean direction at most: a carrier turning around it
  static constexpr double kDcKeeps = 0.5;          // a block this far at least of their rms: the carrier is still there
  static constexpr double kDcTurnKnown = 0.2;      // of their full weight (some 0.2 s of them), before they are judged
  static constexpr uint32_t kDcOverlap = 8;        // blocks open at a time, each this part later
  static constexpr uint32_t kDcKnots = 2048;       // the block's window, linear between these
  static constexpr double kGainSignificance = 5.0; // standard errors of the gain, off none
  static constexpr double kGainSettled = 1e-3;     // a run's spread, at least (outliers)
  static constexpr uint32_t kGainParts = 8;        // runs or dwells before the gain is judged
  static constexpr uint32_t kGainOutlierRuns = 16; // runs before one is judged against them
  static constexpr double kGainOutlier = 6.0;      // their spreads off their mean: left out
  static constexpr double kGainLevelStep = 4.0;    // times the last run's strength, or its part: left out
  static constexpr uint32_t kGainRun = 4096;       // samples judged together, on average
  static constexpr uint32_t kRunSeed = 0x9E3779B9u;   // of the runs' lengths
  static constexpr double kGainBoundDb = 3.0;         // the gain stays within +-3 dB
  static constexpr double kCircularCorrelation = 0.2; // |corr(dI, dQ)| above: not circular
  static constexpr uint32_t kSweepDcDwells = 128;     // a step's DC: from its last this many dwells
  static constexpr double kDcSidelobe = 0.015;        // of a turning carrier's dwell mean, at most
  static constexpr uint32_t kSweepGainDwells = 256;   // its gain, which holds still longer
  static constexpr uint32_t kDwellKnots = 64;         // a dwell's sums kept per this part of it
  static constexpr uint32_t kDwellPartMin = 64;       // samples, at least
  static constexpr double kDwellStretch = 0.5;        // of the block, unbroken, for the dwell's DC
  static constexpr uint32_t kCircleDwells = 6;        // a circle through fewer is not judged
  static constexpr double kCircleResidual = 0.02;     // of the radius, rms, at most
  static constexpr double kCircleSpread = 0.98;       // mean direction from the centre, at most
  static constexpr double kCircleError = 0.005;       // the centre's standard error, of the radius
  static constexpr double kCircleStep = 0.01;         // a move from visit to visit, of the radius
  static constexpr double kCircleMoves = 0.75;        // of the visits, at least
  static constexpr uint32_t kPiece = 16384;           // samples estimated and corrected together (128 KiB)
  static constexpr uint32_t kTurnBlock = 1024;        // samples turned from one start phase

  CSdrCorrection();
  // Turns the samples up by ullSampleRate / (2 uiFftSize), undoing a tuning
  // half a bin high; uiFftSize 0: no turn. ullSteps: sweep steps of the job,
  // each of which keeps its own DC and gain; uiDwellSamples: samples of one
  // dwell (0: not known). Forgets every estimate.
  void Configure(uint32_t uiFftSize, uint64_t ullSampleRate, uint64_t ullSteps = 1, uint32_t uiDwellSamples = 0);
  // Turns the samples up by dTurnsPerSample (a frequency over the sample
  // rate) from the next sample on: the offset at which the receiver is really
  // tuned, on its tuning grid, above the step's centre.
  void Set_Turn(double dTurnsPerSample);
  // After a retune to sweep step ullStep: the dwell before is taken into its
  // step's DC and gain; the phase starts again, the DC and gain from the
  // step's earlier dwells (a step's first dwell from its own samples). A
  // single tuning keeps its estimates.
  void Start_Dwell(uint64_t ullStep);
  // Everything forgotten, the steps' DC included (the stream was lost).
  void Reset();
  // Samples went missing within the stream (packets lost or dropped): a
  // single tuning's DC blocks in progress, a swept dwell's unbroken stretch
  // and the sample-to-sample differences start again after the gap, whose
  // phase jump a window laid over it would leave in the DC; the estimates and
  // the phase run on.
  void Break();
  // Corrects uiCount (I, Q) pairs in place; the phase runs on across calls.
  void Correct(float *pfIq, uint32_t uiCount);
  // The same estimates and correction for the packet ring's 16-bit samples,
  // written as floats, weighted with the sink's window, into the sink: each
  // piece is read twice (sums, then correction) while it is in the cache,
  // and nothing is written back. Samples the sink has no room for are
  // dropped after they were taken into the estimates.
  void Correct_Into(const int16_t *psIq, uint32_t uiCount, ISdrSampleSink &clSink);
  // Forces the plain kernels (tests and benchmarks compare them).
  void Use_Scalar(bool bScalar) { m_bScalar = bScalar; }

  // The DC estimate (the receiver's I and Q), also while it is held back.
  double Dc_I() const { return m_dDcI; }
  double Dc_Q() const { return m_dDcQ; }
  // True when the samples are corrected with the DC estimate; with the gain.
  bool Dc_Applied() const { return m_bApplyDc; }
  // True when the engine's block in progress goes in without the DC: the
  // estimate would put more there than its samples hold.
  bool Dc_Held() const { return m_bHeld; }
  // Blocks that went in without the DC since the last reset.
  uint64_t Held_Blocks() const { return m_ullHeldBlocks; }
  bool Gain_Applied() const { return m_bApplyGain; }
  // Dwells taken into the DC of sweep step ullStep so far.
  uint64_t Step_Dwells(uint64_t ullStep) const { return ullStep < m_ullSteps ? m_pSteps[ullStep].ullDwells : 0; }
  // Dwells taken into the gain of sweep step ullStep so far.
  uint64_t Step_Gain_Dwells(uint64_t ullStep) const
  {
    return ullStep < m_ullSteps ? m_pSteps[ullStep].ullGainDwells : 0;
  }
  // The gain estimate (of Q over I), also while it is held back.
  double Gain() const { return m_dGain; }
  // Runs of samples left out of the gain as not circular since the reset.
  uint32_t Held_Runs() const { return m_uiHeld; }

private:
  struct StructStepDc
  {
    uint64_t ullDwells = 0;            // dwell means taken; the last kSweepDcDwells are kept
    bool bShortOnly = false;           // all of them from dwells broken into short stretches
    double dDiffI = 0.0, dDiffQ = 0.0; // mean squares of the differences
    uint64_t ullGainDwells = 0;
    double dR = 0.0, dRR = 0.0; // mean of the dwells' log gains, of their squares
    bool bHeld = false;         // no block of its last dwell took its DC
    // Its last dwell's mean (taken into its DC or not), whether there was
    // one and whether its stretch was long enough.
    double dLastI = 0.0, dLastQ = 0.0;
    bool bLast = false, bLastLong = false;
    // The means of its last kCircleDwells dwells left out of its DC since the
    // last one taken (too broken by lost samples), the d-th at d mod
    // kCircleDwells, and their count.
    double adLeftOut[2 * kCircleDwells] = {};
    uint64_t ullLeftOut = 0;
  };

  // Takes the gathered run into the gain, unless it is plainly not circular.
  void Raw_Judge_Run();
  // A random length of kGainRun / 2 to 3 kGainRun / 2: of a single
  // tuning's runs, drawn anew for every run.
  uint32_t Raw_Next_Run_Target();
  // A swept dwell's runs, at its step's ullVisit-th visit: the stretch the
  // gain is taken from, cut into runs of about kGainRun.
  void Raw_Plan_Dwell_Runs(uint64_t ullVisit);
  // The run after the one just taken or left out.
  void Raw_Next_Run();
  // Takes the dwell's windowed mean into its step's DC, its circular runs
  // into its step's gain.
  void Raw_End_Dwell();
  // The DC of sweep step ullStep from its kept dwell means (at least one),
  // whose Q is scaled by dGain where they are taken as a carrier's circle.
  void Raw_Step_Dc(uint64_t ullStep, double dGain, double &dI, double &dQ);
  // The centre of the circle through the longest run of a step's newest
  // dwell means (of its uiCount kept; Q scaled by dGain) that lies on one
  // and around it; false when none does.
  bool Raw_Circle_Centre(uint64_t ullStep, uint32_t uiCount, double dGain, double &dI, double &dQ) const;
  // Whether the last kCircleDwells dwells of sweep step ullStep left out of
  // its DC lie around (dI, dQ) as a carrier that is there and turns between
  // visits leaves them; their ways' mean square into dSquare.
  bool Raw_Step_Turning(uint64_t ullStep, double dI, double dQ, double &dSquare) const;
  // The weights of n dwell means, oldest first (1 <= n <= kSweepDcDwells).
  const double *Raw_Dc_Weights(uint32_t n);
  // Adds the sums of a dwell's samples from its position m_ullDwellCount on
  // (within one of its parts) to its stretch.
  void Raw_Add_Dwell(uint32_t uiCount, const SdrCorrectionKernel::StructSums &sSums);
  // The dwell's stretch ends (a gap, or the dwell's end): its windowed sums
  // are kept when it is the dwell's longest so far.
  void Raw_End_Stretch();
  // Samples of a dwell's part (knots at its multiples, the block's middle and end).
  uint64_t Raw_Dwell_Part() const;
  // Samples from the dwell's position to its stretch's next knot (none: the max).
  uint32_t Raw_Dwell_Room() const;
  // Samples of the next piece, at most uiLeft.
  uint32_t Raw_Piece_Length(uint32_t uiLeft) const;
  // Takes uiCount samples into the estimates.
  template <typename T> void Raw_Estimate(const T *pIq, uint32_t uiCount);
  // Estimates from uiCount samples, then corrects them.
  void Raw_Correct_Piece(float *pfIq, uint32_t uiCount);
  void Raw_Correct_Piece_Into(const int16_t *psIq, uint32_t uiCount, ISdrSampleSink &clSink);
  // Takes a piece's sums into the estimates; fLastI, fLastQ: its last sample.
  void Raw_Take_Sums(const SdrCorrectionKernel::StructSums &sSums, uint32_t uiCount, float fLastI, float fLastQ);
  // The phase the next uiBlock (<= kTurnBlock) samples start at, as
  // (fC, fS); the phase runs on.
  void Raw_Turn_Block(uint32_t uiBlock, float &fC, float &fS);
  // Gain, phase and the stream's running DC start again.
  void Raw_Restart();
  // A single tuning's block windowed sums start again (the stream broke).
  void Raw_Restart_Block();
  // Adds a piece's sums to the block at its position; takes a full block
  // into the DC.
  void Raw_Add_Block(uint32_t uiCount, const SdrCorrectionKernel::StructSums &sSums);
  // Whether the gain estimate is applied: dLogGain its log, dR, dRR the
  // mean of its parts' log gains and of their squares over dParts.
  static bool Raw_Gain_Settled(double dLogGain, double dR, double dRR, double dParts);
  // The DC and gain the samples are corrected with.
  void Raw_Applied(float &fDcI, float &fDcQ, float &fGain) const;
  // Whether the engine's block that begins with a piece whose triangle-
  // weighted mean is (dMeanI, dMeanQ) goes in without the DC.
  void Raw_Judge_Dc(double dMeanI, double dMeanQ);
  // A single tuning's DC starts again from the samples to come.
  void Raw_Restart_Dc();

  // The turn's phasors over one block of kTurnBlock samples, interleaved
  // (exp(j 2 pi turn n)), which the kernels multiply by the phase the block
  // starts at (a phasor kept in double).
  std::unique_ptr<float[]> m_pfTurn;
  double m_dTurn = 0.0;
  bool m_bTurnMade = false;                // m_pfTurn holds the phasors of m_dTurn
  double m_dBlockC = 1.0, m_dBlockS = 0.0; // the turn over kTurnBlock samples
  double m_dPhaseC = 1.0, m_dPhaseS = 0.0;
  uint64_t m_ullSampleRate = 0;
  uint64_t m_ullSeen = 0;   // samples since the last reset
  uint32_t m_uiFftSize = 0; // the engine's block, 0: not known
  uint32_t m_uiInBlock = 0; // samples of the engine's block in progress
  bool m_bHeld = false;     // that block goes in without the DC
  bool m_bCircle = false;   // the swept step's DC is its carrier's circle's centre
  // The ways from its DC of the swept step's last dwells left out of it turn
  // around it and keep their length (a carrier that is there); their mean
  // square.
  bool m_bStepTurning = false;
  double m_dStepWaySquare = 0.0;
  uint64_t m_ullHeldRun = 0, m_ullHeldBlocks = 0;  // samples held since one was not; blocks held
  double m_dHeldFirstI = 0.0, m_dHeldFirstQ = 0.0; // the first held block's mean of that run
  double m_dHeldLastI = 0.0, m_dHeldLastQ = 0.0;   // the last judged block's
  // A single tuning's blocks' ways from the DC, exponential means over
  // kDcTurnS: the way itself, its length and its square, and their weight.
  double m_dWayI = 0.0, m_dWayQ = 0.0, m_dWayLength = 0.0, m_dWaySquare = 0.0, m_dWayWeight = 0.0;
  uint32_t m_uiDwellBlocks = 0, m_uiDwellHeld = 0; // a swept dwell's blocks judged, held
  double m_dDcI = 0.0, m_dDcQ = 0.0;
  double m_dDiffI = 0.0, m_dDiffQ = 0.0;  // mean squares of the differences
  uint64_t m_ullGainSeen = 0;             // samples of the runs taken
  SdrCorrectionKernel::StructSums m_sRun; // the run being gathered
  uint32_t m_uiRunCount = 0;
  uint32_t m_uiRunTarget = kGainRun; // samples of the run being gathered
  uint32_t m_uiRunSeed = kRunSeed;
  bool m_bRunLeadIn = false; // the run being gathered is left out (a dwell's start or end)
  bool m_bRunsTiled = false; // a dwell's runs as Raw_Plan_Dwell_Runs cut them
  uint32_t m_uiRunsLeft = 0, m_uiTileRun = 0, m_uiTileLast = 0;
  float m_fPrevI = 0.0f, m_fPrevQ = 0.0f; // last sample of the chunk before
  uint32_t m_uiHeld = 0;                  // runs left out as not circular
  double m_dRunLevel = 0.0;               // mean square of the last run's differences (0: none)
  double m_dGain = 1.0;
  bool m_bScalar = false;
  bool m_bApplyDc = false, m_bApplyGain = false;
  double m_dRunR = 0.0, m_dRunRR = 0.0; // mean of the runs' log gains, of their squares
  uint64_t m_ullGainRuns = 0;
  // A single tuning's DC blocks: the knots' window values (kDcKnots + 1),
  // samples between knots, the block's windowed sums and its position.
  std::unique_ptr<double[]> m_pdKnots;
  uint32_t m_uiKnotSamples = 1;
  double m_adBlockI[kDcOverlap] = {}, m_adBlockQ[kDcOverlap] = {}, m_adBlockWeight[kDcOverlap] = {};
  uint64_t m_ullBlockPos = 0;
  uint64_t m_ullDcBlocks = 0;
  // Sweeps: every step's DC, the step of the dwell and the dwell's sums.
  std::unique_ptr<StructStepDc[]> m_pSteps; // none for a single step
  // Every step's last dwell means, kSweepDcDwells (I, Q) pairs a step, the
  // dwell d of a step at d mod kSweepDcDwells.
  std::unique_ptr<double[]> m_pdDwellMeans;
  // Weights of n dwell means from n (n - 1) / 2 on, each n worked out when
  // first needed (m_pucWeightsReady[n]).
  std::unique_ptr<double[]> m_pdDcWeights;
  std::unique_ptr<uint8_t[]> m_pucWeightsReady;
  uint64_t m_ullSteps = 0;
  uint64_t m_ullStep = 0;
  bool m_bStepDc = false;    // the dwell is corrected with its step's DC
  bool m_bStepGain = false;  // and with its step's gain
  bool m_bChainStart = true; // the next sample starts the differences anew
  uint32_t m_uiDwellSamples = 0;
  double m_dDwellI = 0.0, m_dDwellQ = 0.0, m_dDwellWeight = 0.0; // windowed: its longest stretch's
  uint64_t m_ullDwellCount = 0;
  uint64_t m_ullDwellStretch = 0; // samples of that stretch
  // The unbroken stretch in progress, part by part: its first sample's place
  // in the dwell, its count, its sums of I, Q and of n I, n Q (n counted from
  // its first sample).
  struct StructDwellPart
  {
    uint64_t ullFirst = 0, ullCount = 0;
    double dI = 0.0, dQ = 0.0, dNI = 0.0, dNQ = 0.0;
  };
  StructDwellPart m_asParts[kDwellKnots + 4];
  uint32_t m_uiParts = 0;
  double m_dDwellDII = 0.0, m_dDwellDQQ = 0.0; // of the dwell's circular runs
  uint64_t m_ullDwellGainCount = 0;
};
