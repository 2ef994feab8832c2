//! What a forked child does to the sockets it was given: only those chosen
//! are closed, each of their descriptors (a duplicate too), and the numbers
//! stay taken.

use std::io::Read;
use std::net::{TcpListener, TcpStream};
use std::os::fd::AsRawFd;
use std::path::PathBuf;

use crate::fork::{close_sockets, socket_inode};

fn link_of(fd: i32) -> PathBuf {
    std::fs::read_link(format!("/proc/self/fd/{fd}")).unwrap()
}

#[test]
fn the_chosen_sockets_close_and_their_numbers_stay_taken() {
    let listener = TcpListener::bind("127.0.0.1:0").unwrap();
    let chosen = TcpStream::connect(listener.local_addr().unwrap()).unwrap();
    let (mut chosen_peer, _) = listener.accept().unwrap();
    let duplicate = chosen.try_clone().unwrap();
    let kept = TcpStream::connect(listener.local_addr().unwrap()).unwrap();
    let (kept_peer, _) = listener.accept().unwrap();
    let inode = socket_inode(&link_of(chosen.as_raw_fd())).unwrap();
    assert_ne!(Some(inode), socket_inode(&link_of(kept.as_raw_fd())));

    close_sockets(|i| i == inode);

    // The socket's last descriptors are gone: its peer reads the end.
    let mut byte = [0u8; 1];
    assert_eq!(chosen_peer.read(&mut byte).unwrap(), 0);
    for fd in [chosen.as_raw_fd(), duplicate.as_raw_fd()] {
        assert_eq!(link_of(fd), PathBuf::from("/dev/null"), "descriptor {fd}");
    }
    // Another socket, the listener's, is left as it was.
    kept_peer.set_nonblocking(true).unwrap();
    assert_eq!((&kept_peer).read(&mut byte).map_err(|e| e.kind()), Err(std::io::ErrorKind::WouldBlock));
    assert!(socket_inode(&link_of(kept.as_raw_fd())).is_some());
    assert!(socket_inode(&link_of(listener.as_raw_fd())).is_some());
}
