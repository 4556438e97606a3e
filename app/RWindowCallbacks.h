#pragma once
// The window callbacks: each GLFW report (key, character, mouse button,
// cursor move, wheel) becomes a Windows-style input record (RInputEvent)
// pushed onto the input ring, and the shared pointer state is kept for the
// gesture code. Stock GLFW reports no touch, so the touch step is a plain
// translation over a point table (app/RInputTranslation.h) that a touch
// source feeds. Main thread only (inside glfwPollEvents / glfwWaitEvents);
// nothing here fails loudly: records the ring refuses (before start-up, ring
// full) are dropped.
struct GLFWwindow;
struct RTouchInput;

// Installs the key, character, mouse-button, cursor-position and scroll
// callbacks on the window (after the refresh callback and the size limits).
void Main_InstallWindowCallbacks(GLFWwindow* window);

// GLFW's callbacks. The cursor and scroll callbacks take the modifier bits
// from glfwGetKey, since stock GLFW passes none; lock flags come from the
// window's GLFW_LOCK_KEY_MODS input mode (set by Main_InstallWindowCallbacks).
// A press and a wheel turn lie where the last cursor report put the pointer
// (before the first report, where the window system says it is now).
void Main_OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
void Main_OnChar(GLFWwindow* window, unsigned int codePoint);
void Main_OnMouseButton(GLFWwindow* window, int button, int action, int mods);
void Main_OnCursorPos(GLFWwindow* window, double x, double y);
void Main_OnScroll(GLFWwindow* window, double xOffset, double yOffset);

// The error callback (glfwSetErrorCallback): formats the report for the log
// sink, which discards it. The last report is kept so that a failing start
// can say why on stderr.
void Main_OnGlfwError(int code, const char* description);
// "glwf error:<code> desc:<description>" of the last report; empty if none.
// The text stays valid until the calling thread calls again.
const char* Main_GetLastGlfwError();

// One touch message from a touch source (stock GLFW has none): dropped
// before the application has started; otherwise translated against the
// window's client origin and pushed.
void Main_OnTouch(GLFWwindow* window, const RTouchInput* points, int count);

// The number of active touches of the last touch message; 0 after every
// resize (Main_OnResize calls the reset). While it is above 0 the mouse
// callbacks drop what the system synthesises from the touch.
int Main_GetActiveTouches();
void Main_ResetActiveTouches();

// The position of the last left or right press, recorded by the
// application as each press is routed.
void Main_SetPressPos(float x, float y);
