; The master boot record of a test machine's hard disk: it starts the active
; partition's boot sector, as a PC's MBR does. The BIOS loads this sector at
; 0:7C00h and jumps to it with the drive in DL; it moves itself to 0:0600h,
; reads the first sector of the partition marked active (80h) to 0:7C00h with
; the BIOS's extended read (function 42h, by sector number) and jumps there
; with DL still the drive and DS:SI at the partition's entry, as a boot sector
; expects. The partition table (at 1BEh) is written by whoever makes the disk;
; this code leaves it alone.
        cpu     8086
        org     0600h
start:
        cli
        xor     ax, ax
        mov     ss, ax
        mov     sp, 7C00h
        mov     ds, ax
        mov     es, ax
        sti
        cld
        mov     si, 7C00h
        mov     di, 0600h
        mov     cx, 256
        rep movsw
        jmp     0:moved
moved:
        mov     si, table
        mov     cx, 4
find:   cmp     byte [si], 80h
        je      found
        add     si, 16
        loop    find
        mov     si, noActive
        jmp     fail
found:
        ; the disk address packet: 16 bytes, one sector, to 0:7C00h, from the
        ; partition's first sector (a 32-bit number at offset 8 of its entry)
        mov     word [packet], 16
        mov     word [packet + 2], 1
        mov     word [packet + 4], 7C00h
        mov     word [packet + 6], 0
        mov     ax, [si + 8]
        mov     [packet + 8], ax
        mov     ax, [si + 10]
        mov     [packet + 10], ax
        mov     word [packet + 12], 0
        mov     word [packet + 14], 0
        push    si
        mov     si, packet
        mov     ah, 42h
        int     13h
        pop     si
        jc      readFailed
        cmp     word [7DFEh], 0AA55h
        jne     notBootable
        jmp     0:7C00h
readFailed:
        mov     si, cannotRead
        jmp     fail
notBootable:
        mov     si, noBootSector
fail:   lodsb
        test    al, al
        jz      stop
        mov     ah, 0Eh
        mov     bx, 7
        int     10h
        jmp     fail
stop:   cli
        hlt
        jmp     stop

noActive:     db "MBR: no active partition", 0
cannotRead:   db "MBR: the partition's boot sector cannot be read", 0
noBootSector: db "MBR: the active partition has no boot sector", 0
packet:       times 16 db 0

        times 1BEh - ($ - $$) db 0
table:  times 64 db 0
        dw      0AA55h
