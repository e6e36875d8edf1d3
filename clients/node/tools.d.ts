// Generated from protocol/tools.json by scripts/generate.js; edit those, not this file.

export interface PingArgs {
}
export type PingResult = "pong";

export interface ScreenSizeArgs {
}
export type ScreenSizeResult = { width: number; height: number; displays: Array<{ index: number; primary: boolean; x: number; y: number; width: number; height: number }> };

export interface ScreenshotArgs {
  /** Capture one window: the one named by title or handle, else the front window. */
  window?: boolean;
  /** With window true: the title of the window to capture. */
  title?: string;
  /** With window true: the handle of the window to capture. */
  handle?: number;
  /** Index of the display to capture (see screen_size). */
  display?: number;
  /** Capture all displays as one picture. */
  all?: boolean;
  /** Largest width of the image; default 1600 for a window, 1366 for one display, 2400 for all displays. */
  maxWidth?: number;
  /** Largest height of the image; default 1200 for a window, 768 for one display, 1000 for all displays. */
  maxHeight?: number;
}
export type ScreenshotResult = { image: string; mime: "image/jpeg"; width: number; height: number; view: "display" | "all" | "window" | "zoom"; display: number; displays: number; sharpness: string; ocrFile: string | null; ocrScale: number; layout?: Array<{ display: number; primary: boolean; x: number; y: number; w: number; h: number; nativeWidth: number; nativeHeight: number }> };

export interface ZoomArgs {
  /** Left edge of the area, in pixels of the current image. */
  x: number;
  /** Top edge of the area, in pixels of the current image. */
  y: number;
  /** Width of the area in image pixels. */
  w?: number;
  /** Height of the area in image pixels. */
  h?: number;
}
export type ZoomResult = { image: string; mime: "image/jpeg"; width: number; height: number; view: "display" | "all" | "window" | "zoom"; display: number; displays: number; sharpness: string; ocrFile: string | null; ocrScale: number; layout?: Array<{ display: number; primary: boolean; x: number; y: number; w: number; h: number; nativeWidth: number; nativeHeight: number }> };

export interface CursorPositionArgs {
}
export type CursorPositionResult = { x: number; y: number };

export interface MoveArgs {
  /** Horizontal position in image pixels. */
  x: number;
  /** Vertical position in image pixels. */
  y: number;
}
export type MoveResult = { ok: true };

export interface ClickArgs {
  /** Horizontal position in image pixels. */
  x?: number;
  /** Vertical position in image pixels. */
  y?: number;
  /** Mouse button. */
  button?: "left" | "right" | "middle";
  /** Number of clicks (2 for a double click). */
  clicks?: number;
}
export type ClickResult = { ok: true };

export interface DoubleClickArgs {
  /** Horizontal position in image pixels. */
  x?: number;
  /** Vertical position in image pixels. */
  y?: number;
}
export type DoubleClickResult = { ok: true };

export interface RightClickArgs {
  /** Horizontal position in image pixels. */
  x?: number;
  /** Vertical position in image pixels. */
  y?: number;
}
export type RightClickResult = { ok: true };

export interface DragArgs {
  /** Start, horizontal. */
  x: number;
  /** Start, vertical. */
  y: number;
  /** End, horizontal (or x2). */
  toX?: number;
  /** End, vertical (or y2). */
  toY?: number;
  /** Same as toX, used when toX is absent. */
  x2?: number;
  /** Same as toY, used when toY is absent. */
  y2?: number;
}
export type DragResult = { ok: true };

export interface ScrollArgs {
  /** Horizontal position in image pixels. */
  x?: number;
  /** Vertical position in image pixels. */
  y?: number;
  /** Vertical amount in lines, positive down (aliases deltaY, delta_y, scroll_y, y_delta). */
  dy?: number;
  /** Horizontal amount in lines, positive right (aliases deltaX, delta_x, scroll_x, x_delta). */
  dx?: number;
  /** Used when dy and dx are 0 or absent. */
  direction?: "up" | "down" | "left" | "right";
  /** Notches to scroll in the direction, default 5 (aliases clicks, scroll_amount, notches, steps). */
  amount?: number;
}
export type ScrollResult = { ok: true };

export interface TypeTextArgs {
  /** The text to type. */
  text: string;
  /** The host's own process id: the tool refuses while the host's window has the keyboard focus. */
  guardPid?: number;
}
export type TypeTextResult = { ok: true };

export interface PressKeyArgs {
  /** The key name, such as enter, tab, escape, down or f5. */
  key: string;
  /** The host's own process id: the tool refuses while the host's window has the keyboard focus. */
  guardPid?: number;
}
export type PressKeyResult = { ok: true };

export interface HotkeyArgs {
  /** Keys joined with + ("ctrl+shift+t") or a list of key names. */
  keys: string | Array<string>;
  /** The host's own process id: the tool refuses while the host's window has the keyboard focus. */
  guardPid?: number;
}
export type HotkeyResult = { ok: true };

export interface FindElementArgs {
  /** Exact window handle from list_windows; when given, the other window arguments are ignored. */
  handle?: number;
  /** Window title to match (exact, prefix, contained, or fuzzy). */
  title?: string;
  /** Window or app name to match, used when title is absent. */
  name?: string;
  /** App name to match, used when title and name are absent. */
  app?: string;
  /** Text to look for in the controls (lower-case match, contained). Without query, name is the query (and still picks the window as well). */
  query?: string;
  /** Only text boxes and combo boxes; without a query (or name), every visible box of the window. */
  typeable?: boolean;
}
export type FindElementResult = { matches: string; note: string };

export interface TypeIntoArgs {
  /** Element id of the box. */
  id?: number;
  /** Exact window handle from list_windows; when given, the other window arguments are ignored. */
  handle?: number;
  /** Window title to match (exact, prefix, contained, or fuzzy). */
  title?: string;
  /** Window or app name to match, used when title is absent. */
  name?: string;
  /** App name to match, used when title and name are absent. */
  app?: string;
  /** Without id: text matched against the boxes. name is not taken for the query here (text is present); it only picks the window. */
  query?: string;
  /** The text to type. */
  text: string;
  /** Empty the box first; false moves the caret after the box's text and appends. */
  clear?: boolean;
  /** Press enter after typing. */
  submit?: boolean;
}
export type TypeIntoResult = { ok: boolean; target: string; valueAfterTyping: string | null; verified: boolean; submitted: boolean; note: string };

export interface ReleaseArgs {
}
export type ReleaseResult = { ok: true };

export interface ListWindowsArgs {
}
export type ListWindowsResult = { windows: Array<{ handle: number; title: string; process: string; pid: number; focused: boolean; minimized: boolean; x: number; y: number; w: number; h: number }> };

export interface FrontWindowArgs {
}
export type FrontWindowResult = { handle: number; pid: number; x: number; y: number; w: number; h: number } | null;

export interface FocusWindowArgs {
  /** Exact window handle from list_windows; when given, the other window arguments are ignored. */
  handle?: number;
  /** Window title to match (exact, prefix, contained, or fuzzy). */
  title?: string;
  /** Window or app name to match, used when title is absent. */
  name?: string;
  /** App name to match, used when title and name are absent. */
  app?: string;
}
export type FocusWindowResult = { handle: number; title: string; process: string; pid: number; focused: boolean; minimized: boolean; x: number; y: number; w: number; h: number; focusedNow: boolean; note?: string };

export interface LaunchAppArgs {
  /** App name, URL or file path. name or app is required. */
  name?: string;
  /** Same as name, used when name is absent; without either the tool fails with Missing "app". */
  app?: string;
  /** One extra argument: a file to open with the app, or a single argument passed to it. */
  args?: string;
}
export type LaunchAppResult = { launched: boolean; app: string; window: { handle: number; title: string; process: string; pid: number; focused: boolean; minimized: boolean; x: number; y: number; w: number; h: number } | null; note?: string };

export interface ListAppsArgs {
  /** List installed apps instead of running ones. */
  installed?: boolean;
  /** With installed: only apps matching this name. */
  query?: string;
}
export type ListAppsResult = { apps?: Array<{ name: string; pid: number; title: string }>; installed?: Array<string>; note?: string };

export interface GetAccessibilityTreeArgs {
  /** Exact window handle from list_windows; when given, the other window arguments are ignored. */
  handle?: number;
  /** Window title to match (exact, prefix, contained, or fuzzy). */
  title?: string;
  /** Window or app name to match, used when title is absent. */
  name?: string;
  /** App name to match, used when title and name are absent. */
  app?: string;
  /** Most lines to return. */
  limit?: number;
}
export type GetAccessibilityTreeResult = { window: string; process: string; elements: string; note: string };

export interface ClickElementArgs {
  /** Element id. */
  id: number;
  /** Click with the mouse instead of the accessibility press. */
  useMouse?: boolean;
}
export type ClickElementResult = { ok: true };

export interface SetValueArgs {
  /** Element id. */
  id: number;
  /** The new value. */
  value: string;
}
export type SetValueResult = { ok: boolean; valueAfterTyping: string };

export interface OcrArgs {
  /** The ocrFile of a screenshot or zoom. */
  file: string;
  /** The ocrScale of the same capture. */
  scale?: number;
}
export type OcrResult = { text: string; lines: Array<{ text: string; x: number; y: number; words: Array<{ t: string; x: number; y: number }> }> };

export interface CheckPermissionsArgs {
}
export type CheckPermissionsResult = { screenRecording: boolean; accessibility: boolean; restarting: boolean; note: string };

export interface RequestPermissionsArgs {
}
export type RequestPermissionsResult = { screenRecording: boolean; accessibility: boolean; restarting: boolean; note: string };

export interface DeskTools {
  /** Check that the tool server answers. Returns the string "pong". */
  ping(args?: PingArgs): Promise<PingResult>;
  /** Sizes of the main display and of every active display, in screen points (not image pixels). */
  screenSize(args?: ScreenSizeArgs): Promise<ScreenSizeResult>;
  /** Capture the main display (default), one display, all displays as one picture, or one window, as a JPEG. Coordinates of every later click, move, drag and scroll are pixels of this image. Also writes a full-resolution copy for ocr (pass ocrFile and ocrScale to ocr). */
  screenshot(args?: ScreenshotArgs): Promise<ScreenshotResult>;
  /** Capture a small area of the screen at higher detail. x, y, w, h are in pixels of the current image; afterwards coordinates refer to the zoomed image, so take a screenshot again before clicking elsewhere. */
  zoom(args: ZoomArgs): Promise<ZoomResult>;
  /** Where the mouse pointer is, in pixels of the latest image. */
  cursorPosition(args?: CursorPositionArgs): Promise<CursorPositionResult>;
  /** Move the mouse pointer to x, y (pixels of the latest image) without clicking. */
  move(args: MoveArgs): Promise<MoveResult>;
  /** Click at x, y (pixels of the latest image), or where the pointer is when x and y are not both given. For controls found with get_accessibility_tree or find_element, click_element is more reliable. */
  click(args?: ClickArgs): Promise<ClickResult>;
  /** Double-click the left button at x, y (pixels of the latest image), or where the pointer is. */
  doubleClick(args?: DoubleClickArgs): Promise<DoubleClickResult>;
  /** Click the right button once at x, y (pixels of the latest image), or where the pointer is; usually opens a context menu. */
  rightClick(args?: RightClickArgs): Promise<RightClickResult>;
  /** Press the left button at x, y, move to toX, toY in steps and release (pixels of the latest image). x2 and y2 are accepted for toX and toY. */
  drag(args: DragArgs): Promise<DragResult>;
  /** Scroll at x, y (pixels of the latest image), else at the centre of the front window. Either give dy/dx in lines (positive dy scrolls down, positive dx right; values above 40 are taken as pixels, 100 to a line), or a direction with an amount of notches (default 5). */
  scroll(args?: ScrollArgs): Promise<ScrollResult>;
  /** Type text into whatever has the keyboard focus, one character at a time; stops if the front app or the focused control changes. To type into a known box, type_into is safer. */
  typeText(args: TypeTextArgs): Promise<TypeTextResult>;
  /** Press one named key: a letter or digit, enter, tab, space, backspace, delete, escape, home, end, pageup, pagedown, the arrows (left, right, up, down), f1 to f12, or a modifier. For combinations use hotkey. */
  pressKey(args: PressKeyArgs): Promise<PressKeyResult>;
  /** Press a key combination, such as "ctrl+c" or ["ctrl", "shift", "t"]: the modifiers go down (wherever they stand in the list), the other keys are pressed and released in order, then the modifiers come up. cmd means the command key on macOS and Control on Linux. */
  hotkey(args: HotkeyArgs): Promise<HotkeyResult>;
  /** Search a window's controls (default: the front window) for a query matched against name, identifier, value and role. Each match gets an id for click_element, type_into and set_value, without forgetting earlier ids. */
  findElement(args?: FindElementArgs): Promise<FindElementResult>;
  /** Type into a text box: by id (from find_element or get_accessibility_tree), else the first box of the window (default: the front window) matching query, or the first box of the window without a query. Brings its app forward, focuses and clears the box (unless clear is false, which appends after the box's text), types, reads it back and optionally presses enter. */
  typeInto(args: TypeIntoArgs): Promise<TypeIntoResult>;
  /** Let go of every key and mouse button a tool left held (after an interrupted hotkey or drag). */
  release(args?: ReleaseArgs): Promise<ReleaseResult>;
  /** The windows on screen, front to back, with handle, title, app (process), pid, whether focused, and bounds in pixels of the latest image. */
  listWindows(args?: ListWindowsArgs): Promise<ListWindowsResult>;
  /** The front window's handle, pid and bounds in screen points (not image pixels), or null when no window is open. */
  frontWindow(args?: FrontWindowArgs): Promise<FrontWindowResult>;
  /** Bring a window to the front by handle, title, name or app (none: the front window). Returns the window with focusedNow; when the system refuses, focusedNow is false and a note says what to do. */
  focusWindow(args?: FocusWindowArgs): Promise<FocusWindowResult>;
  /** Start an app by name (fuzzy), or open a URL or a file; waits up to about 10 s for its window and brings it forward. An app already running is brought to the front. */
  launchApp(args?: LaunchAppArgs): Promise<LaunchAppResult>;
  /** The running apps with a window (name, pid, title), or with installed true the installed apps, optionally filtered by query. */
  listApps(args?: ListAppsArgs): Promise<ListAppsResult>;
  /** List a window's controls (default: the front window), one numbered line each: [id] Role "name" at (x,y) in pixels of the latest image, followed by " disabled" for a control that is switched off. Ids are valid until the next call of this tool; use them with click_element, type_into and set_value. */
  getAccessibilityTree(args?: GetAccessibilityTreeArgs): Promise<GetAccessibilityTreeResult>;
  /** Press a control by its id (from get_accessibility_tree or find_element), bringing its app to the front first. useMouse clicks its centre instead of asking the app to press it. */
  clickElement(args: ClickElementArgs): Promise<ClickElementResult>;
  /** Set a control's value directly (text boxes, sliders) by its id; when the control refuses, or a text box accepts the value but keeps its old text, the text is typed instead (the box cleared first) and read back once it has arrived. */
  setValue(args: SetValueArgs): Promise<SetValueResult>;
  /** Read the text in a capture: pass the ocrFile and ocrScale of the latest screenshot or zoom as file and scale. Returns each line and word with its centre in pixels of that image. The capture file is deleted after reading. */
  ocr(args: OcrArgs): Promise<OcrResult>;
  /** Whether screen capture and control of other apps (accessibility) work now, with a note on what to grant. */
  checkPermissions(args?: CheckPermissionsArgs): Promise<CheckPermissionsResult>;
  /** Ask the system for the missing permissions (may prompt the user). When restarting is true the tool server exits after this reply and must be started again. */
  requestPermissions(args?: RequestPermissionsArgs): Promise<RequestPermissionsResult>;
}
