; POWEROFF.COM: the last command of a test machine's AUTOEXEC.BAT. It has DOS
; write what its buffers hold (function 0Dh), so that the disk image is whole
; once QEMU has ended, and then ends QEMU through its isa-debug-exit device at
; port F4h: QEMU exits with the status (0 << 1) | 1 = 1.
        cpu     8086
        org     100h
        mov     ah, 0Dh
        int     21h
        mov     dx, 0F4h
        mov     al, 0
        out     dx, al
        cli
stop:   hlt
        jmp     stop
