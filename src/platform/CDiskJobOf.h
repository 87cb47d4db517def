#pragma once

#include "platform/CBoundedPathQuery.h"
#include "platform/CDiskJob.h"

#include <optional>
#include <utility>
#include <vector>

// A disk job whose steps and outcome are of one kind. `TOutcome` derives
// from CDiskJob::Outcome and has Merge(TOutcome&&), which adds one step's
// outcome to the job's (under the worker's lock, so that a job that leaves
// its worker takes the steps that ended, whole).
template <typename TOutcome>
class CDiskJobOf : public CDiskJob
{
public:
    using Outcome = TOutcome;

    struct Step {
        QString Path;
        // On the worker; `step` comes in as done.
        std::function<void(Outcome& step, Gate& gate)> Run;
        // Whether the step may change the disk as soon as it has begun;
        // otherwise only once it has passed Gate::MayChange.
        bool ChangesAtOnce = true;
    };

    void Start() override
    {
        if (m_decided) {
            endAtOnce(*m_decided);
            return;
        }
        Outcome refused;
        if (startWorker(refused.Reason))
            return;
        refused.ending = Ending::NotDone;
        refused.NotBegun = m_worker->paths;
        endAtOnce(refused);
    }
    const Outcome& GetOutcome() const { return m_outcome; }

protected:
    CDiskJobOf(QString where, std::vector<Step> steps, Refusals refusals)
        : CDiskJobOf(std::move(where), makeWorker(std::move(steps)), std::move(refusals))
    {
    }
    // A job whose outcome is known before it starts: it ends so once
    // started, and touches no disk.
    void decide(Outcome outcome) { m_decided = std::move(outcome); }

private:
    struct Worker : Core {
        std::vector<Step> steps;
        Outcome outcome; // as far as the ended steps go

        void run() override
        {
            Clock::time_point told;
            for (int at = 0; at < static_cast<int>(steps.size()); ++at) {
                if (!begin(at, steps[at].ChangesAtOnce)) {
                    const std::lock_guard lock(mutex);
                    outcome.NotBegun += paths.mid(at);
                    outcome.ending = Ending::Cancelled;
                    break;
                }
                Outcome step;
                step.ending = Ending::Done;
                Gate stepGate = gate();
                steps[at].Run(step, stepGate);
                {
                    const std::lock_guard lock(mutex);
                    outcome.Merge(std::move(step));
                    stepEnded();
                }
                tellProgress(at + 1, told);
            }
            Outcome ended;
            {
                const std::lock_guard lock(mutex);
                ended = outcome;
            }
            post([ended](CDiskJob& job) { static_cast<CDiskJobOf&>(job).end(ended); });
        }
    };

    static std::shared_ptr<Worker> makeWorker(std::vector<Step> steps)
    {
        auto worker = std::make_shared<Worker>();
        for (const Step& step : steps)
            worker->paths << step.Path;
        worker->steps = std::move(steps);
        worker->outcome.ending = Ending::Done;
        return worker;
    }

    CDiskJobOf(QString where, std::shared_ptr<Worker> worker, Refusals refusals)
        : CDiskJob(std::move(where), worker, std::move(refusals))
        , m_worker(std::move(worker))
    {
    }

    void end(const Outcome& outcome)
    {
        if (!markEnded())
            return;
        m_outcome = outcome;
        emit finished();
    }

    void endAtOnce(const Outcome& outcome)
    {
        QMetaObject::invokeMethod(
            this, [this, outcome] { end(outcome); }, Qt::QueuedConnection);
    }

    void leaveWorker() override
    {
        // Counted before the worker is let go, so that a later job there is
        // refused while this one is held.
        m_worker->markHeld();
        Outcome left;
        {
            const std::lock_guard lock(m_worker->mutex);
            const int step = m_worker->underWay;
            if (step < 0) {
                // Between two steps: it comes to the cancel at once.
                lookAgainAfterCancel();
                return;
            }
            m_worker->job = nullptr;
            left = m_worker->outcome;
            left.ending = m_worker->mayYetBeDone ? Ending::LeftToTheDisk : Ending::Cancelled;
            left.HeldPath = m_worker->paths[step];
            left.NotBegun += m_worker->paths.mid(step + 1);
        }
        // Known from the look the worker sent at the step's folder: where
        // its links lead, into the disk that holds it.
        left.HeldPlace = CBoundedPathQuery::PlaceOf(left.HeldPath);
        left.Reason = refusals().NoAnswer;
        end(left);
    }

    std::shared_ptr<Worker> m_worker;
    std::optional<Outcome> m_decided;
    Outcome m_outcome;
};
