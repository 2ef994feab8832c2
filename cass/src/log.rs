//! The library's log: a process-wide level and callback.  Messages of this
//! layer go to the callback when their level is enabled.

use std::ffi::{c_char, c_void};
use std::sync::RwLock;
use std::time::{SystemTime, UNIX_EPOCH};

pub const CASS_LOG_DISABLED: u32 = 0;
pub const CASS_LOG_CRITICAL: u32 = 1;
pub const CASS_LOG_ERROR: u32 = 2;
pub const CASS_LOG_WARN: u32 = 3;
pub const CASS_LOG_INFO: u32 = 4;
pub const CASS_LOG_DEBUG: u32 = 5;
pub const CASS_LOG_TRACE: u32 = 6;

pub const CASS_LOG_MAX_MESSAGE_SIZE: usize = 1024;

#[repr(C)]
pub struct CassLogMessage {
    pub time_ms: u64,
    pub severity: u32,
    pub file: *const c_char,
    pub line: i32,
    pub function: *const c_char,
    pub message: [c_char; CASS_LOG_MAX_MESSAGE_SIZE],
}

pub type CassLogCallback = Option<unsafe extern "C" fn(message: *const CassLogMessage, data: *mut c_void)>;

struct Sink {
    level: u32,
    callback: CassLogCallback,
    data: usize,
}

static SINK: RwLock<Sink> = RwLock::new(Sink { level: CASS_LOG_WARN, callback: None, data: 0 });

pub fn enabled(level: u32) -> bool {
    let s = SINK.read().unwrap_or_else(|p| p.into_inner());
    s.callback.is_some() && level != CASS_LOG_DISABLED && level <= s.level
}

/// The crate's events (through `tracing`) go to the callback as well.
struct Forward;

fn level_of(l: &tracing::Level) -> u32 {
    match *l {
        tracing::Level::ERROR => CASS_LOG_ERROR,
        tracing::Level::WARN => CASS_LOG_WARN,
        tracing::Level::INFO => CASS_LOG_INFO,
        tracing::Level::DEBUG => CASS_LOG_DEBUG,
        _ => CASS_LOG_TRACE,
    }
}

struct Text(String);

impl tracing::field::Visit for Text {
    fn record_debug(&mut self, field: &tracing::field::Field, value: &dyn std::fmt::Debug) {
        use std::fmt::Write;
        if !self.0.is_empty() {
            self.0.push(' ');
        }
        if field.name() == "message" {
            let _ = write!(self.0, "{value:?}");
        } else {
            let _ = write!(self.0, "{}={value:?}", field.name());
        }
    }
}

impl tracing::Subscriber for Forward {
    fn register_callsite(&self, _: &'static tracing::Metadata<'static>) -> tracing::subscriber::Interest {
        // Asked again at every event, so that level changes apply at once.
        tracing::subscriber::Interest::sometimes()
    }
    fn enabled(&self, m: &tracing::Metadata<'_>) -> bool {
        m.is_event() && enabled(level_of(m.level()))
    }
    fn new_span(&self, _: &tracing::span::Attributes<'_>) -> tracing::span::Id {
        tracing::span::Id::from_u64(1)
    }
    fn record(&self, _: &tracing::span::Id, _: &tracing::span::Record<'_>) {}
    fn record_follows_from(&self, _: &tracing::span::Id, _: &tracing::span::Id) {}
    fn event(&self, e: &tracing::Event<'_>) {
        let m = e.metadata();
        let mut text = Text(String::new());
        e.record(&mut text);
        let file = std::ffi::CString::new(m.file().unwrap_or("")).unwrap_or_default();
        let function = std::ffi::CString::new(m.module_path().unwrap_or("")).unwrap_or_default();
        emit_at(level_of(m.level()), &text.0, &file, m.line().unwrap_or(0) as i32, &function);
    }
    fn enter(&self, _: &tracing::span::Id) {}
    fn exit(&self, _: &tracing::span::Id) {}
}

fn install_forwarding() {
    static ONCE: std::sync::Once = std::sync::Once::new();
    // A host that set its own global subscriber keeps it.
    ONCE.call_once(|| {
        let _ = tracing::dispatcher::set_global_default(tracing::Dispatch::new(Forward));
    });
}

/// Sends a message to the callback.  The read lock is held during the call
/// so that a callback reset waits for calls in progress: after
/// `cass_log_set_callback` returns, the old data pointer is never used.
pub fn emit(level: u32, text: &str) {
    emit_at(level, text, c"", 0, c"")
}

fn emit_at(level: u32, text: &str, file: &std::ffi::CStr, line: i32, function: &std::ffi::CStr) {
    let s = SINK.read().unwrap_or_else(|p| p.into_inner());
    let Some(cb) = s.callback else { return };
    if level == CASS_LOG_DISABLED || level > s.level {
        return;
    }
    let mut msg = CassLogMessage {
        time_ms: SystemTime::now().duration_since(UNIX_EPOCH).map(|d| d.as_millis() as u64).unwrap_or(0),
        severity: level,
        file: file.as_ptr(),
        line,
        function: function.as_ptr(),
        message: [0; CASS_LOG_MAX_MESSAGE_SIZE],
    };
    let bytes = text.as_bytes();
    let n = bytes.len().min(CASS_LOG_MAX_MESSAGE_SIZE - 1);
    for (d, b) in msg.message.iter_mut().zip(&bytes[..n]) {
        *d = *b as c_char;
    }
    let data = s.data as *mut c_void;
    let _ = std::panic::catch_unwind(|| unsafe { cb(&msg, data) });
}

#[no_mangle]
pub extern "C" fn cass_log_set_level(level: u32) {
    crate::ffi::guard((), || {
        let mut s = SINK.write().unwrap_or_else(|p| p.into_inner());
        s.level = level.min(CASS_LOG_TRACE);
    })
}

#[no_mangle]
pub extern "C" fn cass_log_set_callback(callback: CassLogCallback, data: *mut c_void) {
    crate::ffi::guard((), || {
        let mut s = SINK.write().unwrap_or_else(|p| p.into_inner());
        s.callback = callback;
        s.data = data as usize;
        drop(s);
        if callback.is_some() {
            install_forwarding();
        }
    })
}

#[no_mangle]
pub extern "C" fn cass_log_level_string(level: u32) -> *const c_char {
    let t: &'static [u8] = match level {
        CASS_LOG_DISABLED => b"\0",
        CASS_LOG_CRITICAL => b"CRITICAL\0",
        CASS_LOG_ERROR => b"ERROR\0",
        CASS_LOG_WARN => b"WARN\0",
        CASS_LOG_INFO => b"INFO\0",
        CASS_LOG_DEBUG => b"DEBUG\0",
        CASS_LOG_TRACE => b"TRACE\0",
        _ => b"\0",
    };
    t.as_ptr() as *const c_char
}
