/*
 * Runs the tutorial: a step name goes to performStudy, which finds its record in the level data,
 * changes the running time events, logs the step and hands the record back for the caller to show.
 * Progress lives in sub_, a private copy of the saved sub-record, so changes reach the game record
 * only through writeSavedRecord. The overlay getters form a second, separate path: they need a
 * host first, and keep the text and the button for reuse. The zoom effect belongs to its caller,
 * and the manager only watches it through a weak pointer.
 */
#include "BusinessLayer/Managers/StudyManager.h"

#include "BusinessLayer/LevelParts.h"
#include "GameModel/ServiceConfigs.h"
#include "Utils/analytics.h"

// The caller may hold the effect longer than the manager lives, so its restart loop is ended here.
StudyManager::~StudyManager() {
    if (auto z = zoom_.lock()) z->stop();
}

void StudyManager::loadBaseData(const LevelData& levelData) {
    data_ = levelData;
    study_ = levelParts::part(levelData, "study");
}

const Json* StudyManager::baseObject(const std::string& step) const {
    return levelParts::entry(study_, step);
}

void StudyManager::startGame(Json& gameRecord) {
    if (started_) return;
    started_ = true;
    sub_ = savedRecords::takeSubRecord(gameRecord, recordKey);
    sub_["completed"] = savedRecords::flag(sub_, "completed", false);
    writeSavedRecord(gameRecord);
}

bool StudyManager::isCompleted() const {
    return savedRecords::flag(sub_, "completed", false);
}

// Gives a copy, so changing it does not change the progress. A key stored with a JSON null still
// counts as present; only a missing key gives nullopt.
std::optional<Json> StudyManager::getStudyValue(const std::string& key) const {
    const auto it = sub_.find(key);
    if (it == sub_.end()) return std::nullopt;
    return *it;
}

// Writes to the same object that isCompleted reads, so setting `completed` to true here also ends
// the tutorial.
void StudyManager::setStudyWithValue(const std::string& key, Json value) {
    sub_[key] = std::move(value);
}

// After completion, or for an unknown name, it returns value = false before touching anything, so
// the overlay stays as it is. An entry that is not an object still runs, as an empty step with
// value = true.
StudyManager::StudyResult StudyManager::performStudy(const std::string& name) {
    if (isCompleted()) return {};
    const Json* found = baseObject(name);
    if (!found) return {};
    // The step is copied: a handler below may not outlive the level data, the answer must.
    const Json step = found->is_object() ? *found : Json::object();

    // The completion check has already passed, so the "completed" step itself still runs to its
    // end; the next call is the first one turned away.
    if (name == "completed") sub_["completed"] = true;
    clearCurrentDisplay();

    const std::string& category = serviceConfigs._timeEventCategories.study;
    if (const auto it = step.find("newStudyTimeEvents"); it != step.end() && it->is_array())
        for (const auto& record : *it) {
            if (!record.is_object()) continue;
            // Works on a copy because the level data is const; the category set here is what lets
            // the cancel list below find the event later.
            Json r = record;
            r["category"] = category;
            timeEvents_.newTimeEvent(r);
        }

    if (const auto it = step.find("cancelStudyTimeEvents"); it != step.end() && it->is_array()) {
        // Only running events are listed. One created by the loop above is still waiting to join
        // them, so a step cannot cancel an event it has just created.
        const auto running = timeEvents_.timeEventsByCategory(category);
        for (const auto& idValue : *it) {
            // Ids may be written as text or as whole numbers: 7 and "7" both match parameterId "7"
            // and set the flag "7". Other kinds are skipped.
            std::string id;
            if (idValue.is_string())
                id = idValue.get<std::string>();
            else if (idValue.is_number_integer())
                id = std::to_string(idValue.get<int64_t>());
            else
                continue;
            // The flag is set only when a running event matches, and the first match ends the
            // search, so one listed id cancels at most one event.
            for (const auto& e : running)
                if (e->parameterId() == id) {
                    sub_[id] = true;
                    timeEvents_.removeTimeEvent(e);
                    break;
                }
        }
    }

    const auto& tutor = serviceConfigs._anal.tutor;
    if (const auto it = tutor.find(name); it != tutor.end())
        analytics::logGameStats(
            {.t = serviceConfigs._anal.types.design, .params = Json{{"eventId", it->second}}});

    return {.value = true, .params = step};
}

std::shared_ptr<StudyOverlayText> StudyManager::getText(const TextArgs& args) {
    if (!host_) return nullptr;
    if (!overlayText_) {
        const std::string shown = text_ ? text_(args.text) : args.text;
        overlayText_ = host_->newText(shown, args.x, args.y);
        // A failed creation leaves the pointer empty, so the next request tries again.
        if (!overlayText_) return nullptr;
    }
    overlayText_->setPosition(args.x, args.y);
    overlayText_->setVisible(true);
    return overlayText_;
}

std::shared_ptr<StudyOverlayButton> StudyManager::getFullButton(const FullButtonArgs& args) {
    if (!host_) return nullptr;
    *onTap_ = args.onTap;
    if (!button_) {
        // The button is built once but looks its handler up at each tap, so replacing the content
        // of onTap_ is enough to redirect it. The weak pointer turns a tap after the manager's end
        // into nothing.
        std::weak_ptr<std::function<void(const TapEvent&)>> weak = onTap_;
        button_ = host_->newFullButton([weak] {
            const auto handler = weak.lock();
            if (handler && *handler) {
                const auto call = *handler; // the handler may replace itself
                call(TapEvent{});
            }
        });
        if (!button_) return nullptr;
    }
    button_->setVisible(true);
    return button_;
}

// One turn of the loop: play, wait zoomRestartMs, play again. The inner check ends the loop when
// stop() ran during the animation.
void StudyManager::ZoomEffect::playOnce() {
    if (!animation_) return;
    animation_->play([this] {
        if (!animation_) return;
        times::cancelTimer(restart_);
        restart_ =
            times::newTimer({.delay = zoomRestartMs, .tag = "studyZoom", .onComplete = [this](const auto&) {
                                 restart_ = 0;
                                 playOnce();
                             }});
    });
}

void StudyManager::ZoomEffect::stop() {
    times::cancelTimer(restart_);
    restart_ = 0;
    if (!animation_) return;
    // The member is emptied before the animation is told to stop: a completion callback fired from
    // inside that call then finds no animation and schedules no restart. It also makes a second
    // stop() harmless to the display object.
    const auto animation = std::move(animation_);
    animation_.reset();
    animation->stop();
    animation->removeSelf();
}

std::shared_ptr<StudyManager::ZoomEffect> StudyManager::getZoomEffect(const ZoomArgs& args) {
    if (!host_) return nullptr;
    // One zoom hint at a time: a new request ends the previous loop.
    if (auto previous = zoom_.lock()) previous->stop();
    auto effect = std::make_shared<ZoomEffect>();
    effect->animation_ = host_->newZoomAnimation(args.x, args.y);
    if (!effect->animation_) return nullptr;
    effect->playOnce();
    // Held weakly, so the caller must keep the returned pointer: dropping the last one runs the
    // destructor, which stops the animation.
    zoom_ = effect;
    return effect;
}

void StudyManager::clearCurrentDisplay() {
    if (overlayText_) overlayText_->setVisible(false);
    if (button_) button_->setVisible(false);
}

void StudyManager::writeSavedRecord(Json& gameRecord) const {
    // Before startGame sub_ is an empty object, and writing it would wipe the saved progress.
    if (!started_) return;
    savedRecords::takeSubRecord(gameRecord, recordKey) = sub_;
}
