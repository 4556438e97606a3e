#pragma once
// The program's main module: the entry (single instance, hand-over of a
// document path to the instance that already runs, start-up, the main loop
// with its frame limiter, the ordered shut-down), the frame tick and the
// resize step, and the process-wide flags they keep. The window, every
// OpenGL call, the tick, the resize step and the window callbacks belong to
// the main thread; Main_OnFileOpen and the flag queries may be called from
// any thread. Failures are return values: exit codes from Main_Run, false
// from the resize step.
#include <cstdint>
#include <string>

struct GLFWwindow;

// The window title (UTF-8).
extern const char kMainWindowTitle[];

// ---- Program entry ----
// What `main` does; the program's exit code: 0 after a normal end and after
// a hand-over to a running instance, 1 when the window library cannot start
// or no window with an OpenGL context can be created (the reason goes to
// stderr).
int Main_Run(int argc, char** argv);

// The file's canonical absolute path (symbolic links resolved), as UTF-16
// with the code points the system spells it with (not normalised, so it
// still names the file); empty when the path does not name an existing
// regular file that can be opened for reading, or is not valid UTF-8.
std::u16string Main_ResolveFilePath(const std::string& path);

// Queues a document path for the application (any thread); an empty path
// is ignored. The per-frame dispatch hands it to the application.
void Main_OnFileOpen(const std::u16string& path);

// The document named on the command line: queued for the application when
// it resolves (Main_ResolveFilePath); otherwise nothing is queued and the
// user is told, on stderr and in an alert once the window shows, that the
// file cannot be opened. Null does nothing. Main thread, after start-up.
void Main_OpenArgument(const char* argument);

// A hand-over from a second instance arrived (any thread): queues the path
// and asks the main loop to bring the window to the front.
void Main_OnCopyData(const std::u16string& path);

// The window's framebuffer size; false (outputs untouched) for null.
bool Main_GetClientSize(GLFWwindow* window, int& width, int& height);

// The initial window size for a desktop (work area) of the given size:
// min(1200, desktop width - 100) x min(800, desktop height - 100).
void Main_InitialWindowSize(int desktopWidth, int desktopHeight, int& width, int& height);

// ---- Process-wide state ----
// True once a resize step has finished its first call; cleared at shut-down.
bool Main_IsInitialized();
// Set once by Main_OnShutdown; the tick and the resize step do nothing then.
bool Main_IsQuitting();
// Start of the program (and of each test): clears the last-update and
// last-draw times, the shader program handles and the default
// texture-coordinate buffer (of an earlier context) and the initialised, quitting
// and screen-initialised flags; the first tick draws.
void Main_ResetState();
// The client size the last resize step was given.
void Main_GetWindowSize(float& width, float& height);

// The monotonic millisecond clock the tick paces updates by. Tests replace
// it; null restores the real one.
using MainClockFunction = int64_t (*)();
void Main_SetClockFunction(MainClockFunction function);
int64_t Main_GetTickCount();
// The clock value of the last update step (0 before the first).
int64_t Main_GetLastUpdateTime();

// ---- Frame pacing ----
// The update interval: 16 ms while the last activity mark lies less than
// 200 ms before the application clock, else 66 ms (unsigned differences).
int64_t Main_UpdateInterval(int64_t appClock, int64_t lastActivity);
// Whether the tick updates now: 2 x (now - lastUpdate) >= interval; a clock
// that went back counts as elapsed.
bool Main_IsUpdateDue(int64_t now, int64_t lastUpdate, int64_t interval);
// The frame limiter: how long the loop may wait for events after a frame
// that began at frameStart. The next frame is due 16 ms after the start
// while something moves (active), so what moves per drawn frame keeps its
// pace; the idle period (100 ms unless given) when idle, where nothing
// moves and each tick costs CPU for nothing. Pending input (or a request
// for the window) shortens the wait to 8 ms. 0 when the frame is due or the clock went back.
int64_t Main_FrameWaitMs(int64_t now, int64_t frameStart, bool active, bool inputPending,
                         int64_t idlePeriod = 100);
// The idle period for Main_FrameWaitMs after a frame that began at
// frameStart: 100 ms while a redraw is marked; up to a redraw request's
// time (request, 0 = none); else 200 ms, since then only the tick's own
// timers wait for it and each tick costs CPU.
int64_t Main_IdlePeriodMs(int64_t frameStart, bool marked, int64_t request);

// The slow redraw that runs even when nothing marked the frame damaged, so
// a change that forgot to mark cannot freeze the picture: every second
// while something changed in the last three seconds (when a missed mark is
// likeliest), and none after, so a program left alone draws nothing (with
// a software renderer a frame of a large map costs a third of a second of
// CPU). A safety frame draws the layer under the overlay (the map) again
// only while that layer changed in the last three seconds; otherwise it
// copies it (RFrameDamage::TakeLayerChange).
constexpr int64_t kMainSafetyRedrawMs = 1000;
constexpr int64_t kMainQuietAfterMs = 3000;
// Whether the tick draws: something marked the frame (RFrameDamage), a
// safety frame is due (a second after the last drawn frame, until three
// seconds after the last marked one), or the clock went back.
bool Main_IsRedrawDue(int64_t now, int64_t lastDraw, int64_t lastMarkedDraw, bool marked);
// The clock value of the last drawn frame (0 before the first), and of the
// last one drawn because something marked it rather than for safety.
int64_t Main_GetLastDrawTime();
int64_t Main_GetLastMarkedDrawTime();
// The clock value at which the last drawn frame was swapped to the window
// (0 before the first): the loop's wait for the next frame comes after it.
int64_t Main_GetLastSwapTime();
// Called on the main thread right after a frame of the loop was swapped,
// before the wait for the next one (null: nothing). A benchmark reading
// each picture back does it here: after the wait, it would delay the next
// frame, and a timed fade would show each of its steps that much later.
using MainSwapHook = void (*)();
void Main_SetAfterSwapHook(MainSwapHook hook);

// ---- Frame tick and resize step (main thread) ----
// One frame: deletion step and top-layer queue, then (when half the frame
// interval has passed) the GPU queues, the dispatch of input and messages,
// the background-job poll and the application's update; then the
// application's draw when a redraw is due (Main_IsRedrawDue). Whether it
// drew, so the caller swaps only then. Nothing before the first successful
// resize step or once shut-down began.
bool Main_OnTick();
// The resize step; false while quitting, without an application object, or
// when the shader programs cannot be built (the next loop iteration then
// runs the first-call branch again).
bool Main_OnResize(int width, int height);
// The window library's refresh callback: resize step, a tick that draws,
// buffer swap.
void Main_OnWindowRefresh(GLFWwindow* window);

// The shut-down sequence (waits, with no lock held, until no thread scope
// that holds shut-down is left, then closes the application in order); a
// second call does nothing.
void Main_OnShutdown();

// ---- Start-up, loop and end, one step each (Main_Run runs them) ----
// Single instance, start-up and the first resize. -1 when the program goes
// on into the loop; otherwise the exit code (a hand-over, or a failure whose
// reason went to stderr).
int Main_Start(int argc, char** argv);
// One loop iteration: close request (the window's, or a signal to end:
// SIGTERM, SIGINT, SIGHUP), resize step when the size changed,
// tick, buffer swap when it drew, then the limiter's wait for events. False
// once the application agreed to close.
bool Main_LoopIteration();
// Shut-down, hand-over receiver, window and window library; the exit code.
int Main_Finish();

// Single instance. First: the lock is ours and the hand-over receiver
// listens (each valid path goes to Main_OnCopyData). Second: another
// instance runs. Unavailable: no lock can be had; the program runs alone.
enum class MainInstanceRole { First, Second, Unavailable };
MainInstanceRole Main_AcquireSingleInstance();
void Main_ReleaseSingleInstance();
// Second instance: hands the resolved argument to the first; sends nothing
// without an argument, for a file that cannot be opened (said on stderr),
// or when no first instance listens. A hand-over the first did not confirm
// is reported on stderr. Always 0, the exit code.
int Main_HandOver(const char* argument);

// ---- Start-up registration ----
// The shell's own hooks into the folders below it: the main thread and its
// bring-to-front, the language-font hook, the user interfaces of the web
// launcher and the font downloads, the job starter. Called once at start-up
// after the toolkit's InstallGuiCoreHooks; calling it again is harmless.
void InstallAppHooks();
// The start-up call of every folder, in order (toolkit, then shell).
void InstallAllHooks();
